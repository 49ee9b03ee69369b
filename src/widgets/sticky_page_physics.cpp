/*
 * Turns mouse drags and horizontal wheel movement into a clamped pixel offset and snaps it to a
 * page when the movement ends. Events enter through the filter on attached surfaces, go through
 * dragBy() while moving and through release() at the end, which animates to the nearest page.
 * Drags, resizes and the animation all write through setOffset(), which signals only real changes.
 * The page width must be set before any of this moves, since the offset range is derived from it.
 */
#include "widgets/sticky_page_physics.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

// At least one page keeps the upper bounds of the clamps from going below zero.
StickyPagePhysics::StickyPagePhysics(int pageCount, QObject *parent)
    : QObject(parent), m_pageCount(std::max(1, pageCount)) {
    connect(&m_snap, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toReal()); });
    m_scrollPause.setSingleShot(true);
    m_scrollPause.setInterval(kScrollPauseMs);
    connect(&m_scrollPause, &QTimer::timeout, this, &StickyPagePhysics::release);
}

void StickyPagePhysics::attach(QWidget *surface) {
    surface->installEventFilter(this);
}

// A resize drops any snap or drag position and lands exactly on the current page: page 2 goes from
// offset 800 to 1000 when the width changes from 400 to 500.
void StickyPagePhysics::setPageWidth(int width) {
    m_pageWidth = std::max(0, width);
    m_snap.stop();
    setOffset(static_cast<qreal>(m_page) * m_pageWidth);
}

void StickyPagePhysics::setOffset(qreal offset) {
    const qreal max = static_cast<qreal>(m_pageCount - 1) * m_pageWidth;
    offset = std::clamp(offset, 0.0, max);
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    Q_EMIT offsetChanged(m_offset);
}

void StickyPagePhysics::dragBy(qreal dx) {
    m_snap.stop();
    // Moving right uncovers the page on the left, so the offset falls: 50 pixels to the right
    // lower it by 30.
    setOffset(m_offset - dx * kDragFactor);
}

void StickyPagePhysics::release() {
    // With a width of 400, offset 150 rounds to page 0 and 250 to page 1. Without a width there is
    // nothing to divide by, so the current page stays.
    const int nearest =
        m_pageWidth > 0 ? static_cast<int>(std::lround(m_offset / m_pageWidth)) : m_page;
    animateToPage(nearest);
}

void StickyPagePhysics::animateToPage(int page, int durationMs, QEasingCurve curve) {
    page = std::clamp(page, 0, m_pageCount - 1);
    m_snap.stop();
    m_snap.setStartValue(m_offset);
    // Start and end must both be qreal, because QVariantAnimation interpolates between values of
    // one type.
    m_snap.setEndValue(static_cast<qreal>(page) * m_pageWidth);
    m_snap.setDuration(std::max(1, durationMs));
    m_snap.setEasingCurve(curve);
    m_snap.start();
    if (page != m_page) {
        // The page changes when the snap starts, not when it arrives, so page() can be ahead of
        // offset().
        m_page = page;
        Q_EMIT pageChanged(page);
    }
}

bool StickyPagePhysics::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Global positions stay steady while the surface itself moves under the pointer.
                // The press is passed on, so children still receive clicks.
                m_pressPos = mouse->globalPosition().toPoint();
                m_lastPos = *m_pressPos;
                m_dragging = false;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (!m_pressPos || !(mouse->buttons() & Qt::LeftButton)) {
                break;
            }
            const QPoint pos = mouse->globalPosition().toPoint();
            const QPoint moved = pos - *m_pressPos;
            // A drag starts at 9 pixels, and only if it is more horizontal than vertical, which
            // leaves vertical scrolling to the content. Its first step covers the whole distance
            // since the press.
            if (!m_dragging && std::abs(moved.x()) > kDragThreshold &&
                std::abs(moved.x()) > std::abs(moved.y())) {
                m_dragging = true;
            }
            if (m_dragging) {
                dragBy(pos.x() - m_lastPos.x());
                m_lastPos = pos;
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            const bool wasDragging = m_dragging;
            m_pressPos.reset();
            m_dragging = false;
            if (wasDragging) {
                release();
                return true;
            }
            break;
        }
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Angles come in eighths of a degree, so a usual wheel notch of 120 becomes 15 when no
            // pixel delta is given.
            const QPoint delta =
                wheel->pixelDelta().isNull() ? wheel->angleDelta() / 8 : wheel->pixelDelta();
            if (delta.x() != 0 && std::abs(delta.x()) > std::abs(delta.y())) {
                dragBy(delta.x());
                if (wheel->phase() == Qt::ScrollEnd) {
                    release();
                } else {
                    // Each event restarts the timer, so the snap waits until scrolling has paused.
                    m_scrollPause.start();
                }
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
