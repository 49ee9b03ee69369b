/*
 * Turns drags and horizontal scrolling on a widget tree into one offset along a strip of pages,
 * and snaps it to a page when the gesture ends. The event filter feeds mouse moves and wheel
 * deltas to dragBy, while the snap animation feeds its values to setOffset, so both pass through
 * the same clamp. The page is the target and changes as a slide starts; the offset follows. With a
 * page width of 0 the offset is held at 0, so setPageWidth has to come before gestures can move
 * anything.
 */
#include "ui/home/sticky_page_physics.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

StickyPagePhysics::StickyPagePhysics(int pageCount, QObject *parent)
    : QObject(parent), m_pageCount(std::max(1, pageCount)) {
    connect(&m_snap, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toReal()); });
    m_scrollPause.setSingleShot(true);
    m_scrollPause.setInterval(kScrollPauseMs);
    // Wheels that report no scroll phases send no ScrollEnd, so a pause in the events ends the
    // scroll instead.
    connect(&m_scrollPause, &QTimer::timeout, this, [this] {
        if (m_scrolling) {
            m_scrolling = false;
            release();
        }
    });
}

void StickyPagePhysics::attach(QWidget *surface, GestureClaim claim) {
    m_surface = surface;
    m_claim = std::move(claim);
    watch(surface);
}

// Events go to the innermost widget first, so the filter sits on the whole tree. Widgets added
// later are picked up through ChildAdded in eventFilter.
void StickyPagePhysics::watch(QObject *object) {
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType()) {
            watch(child);
        }
    }
}

void StickyPagePhysics::setPageWidth(int width) {
    m_pageWidth = std::max(0, width);
    // A running slide aims at an offset in the old width, so it is dropped and the strip jumps to
    // its page: page 1 goes from 400 to 500 when the width does.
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
    setOffset(m_offset - dx * kDragFactor);
}

void StickyPagePhysics::release() {
    // Offset 220 at width 400 gives 0.55 and rounds to page 1; 180 gives 0.45 and returns to page
    // 0. Without a width the current page stays, which avoids dividing by zero.
    const int nearest =
        m_pageWidth > 0 ? static_cast<int>(std::lround(m_offset / m_pageWidth)) : m_page;
    animateToPage(nearest);
}

void StickyPagePhysics::animateToPage(int page, int durationMs, QEasingCurve curve) {
    page = std::clamp(page, 0, m_pageCount - 1);
    m_snap.stop();
    m_snap.setStartValue(m_offset);
    m_snap.setEndValue(static_cast<qreal>(page) * m_pageWidth);
    m_snap.setDuration(std::max(1, durationMs));
    m_snap.setEasingCurve(curve);
    m_snap.start();
    if (page != m_page) {
        m_page = page;
        Q_EMIT pageChanged(page);
    }
}

bool StickyPagePhysics::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) {
                watch(child);
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (mouseEvent(watched, static_cast<QMouseEvent *>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::Wheel:
            // Only scrolling that every widget under the pointer left alone.
            if (watched == m_surface && wheelEvent(static_cast<QWheelEvent *>(event))) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool StickyPagePhysics::mouseEvent(QObject *watched, QMouseEvent *event) {
    const QPoint pos = event->globalPosition().toPoint();
    switch (event->type()) {
        // A press that a child ignores reaches its parents with the same position and timestamp.
        // The repeat is skipped so that the claim is decided by the innermost widget and a parent
        // cannot undo it.
        case QEvent::MouseButtonPress: {
            if (event->button() != Qt::LeftButton ||
                m_press == std::pair(pos, event->timestamp())) {
                return false;
            }
            m_press = std::pair(pos, event->timestamp());
            m_dragging = false;
            m_pressPos.reset();
            const auto *target = qobject_cast<const QWidget *>(watched);
            if (!m_claim || !m_claim(target)) {
                m_pressPos = pos;
                m_lastPos = pos;
            }
            return false;
        }
        case QEvent::MouseMove: {
            if (!m_pressPos || !(event->buttons() & Qt::LeftButton)) {
                return false;
            }
            const QPoint moved = pos - *m_pressPos;
            if (!m_dragging) {
                if (std::abs(moved.x()) > kDragThreshold &&
                    std::abs(moved.x()) > std::abs(moved.y())) {
                    m_dragging = true;
                } else if (std::abs(moved.y()) > kDragThreshold) {
                    // A vertical drag (scrolling the page) stays vertical.
                    m_pressPos.reset();
                    return false;
                }
            }
            if (!m_dragging) {
                return false;
            }
            // On the first drag step m_lastPos is still the press position, so the distance spent
            // reaching the threshold is made up at once.
            dragBy(pos.x() - m_lastPos.x());
            m_lastPos = pos;
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (event->button() != Qt::LeftButton) {
                return false;
            }
            const bool wasDragging = m_dragging;
            m_press.reset();
            m_pressPos.reset();
            m_dragging = false;
            if (wasDragging) {
                release();
            }
            return wasDragging;
        }
        default:
            return false;
    }
}

bool StickyPagePhysics::wheelEvent(QWheelEvent *event) {
    if (event->phase() == Qt::ScrollMomentum) {
        // Coasting after the fingers lifted would start a second drag; the snap stands
        // in for it.
        return true;
    }
    if (event->phase() == Qt::ScrollEnd) {
        if (!m_scrolling) {
            return false;
        }
        m_scrolling = false;
        m_scrollPause.stop();
        release();
        return true;
    }
    // angleDelta counts eighths of a degree, so a notch of 120 becomes 15; pixelDelta wins when
    // the device supplies it.
    const QPoint delta =
        event->pixelDelta().isNull() ? event->angleDelta() / 8 : event->pixelDelta();
    if (delta.x() == 0 || std::abs(delta.x()) <= std::abs(delta.y())) {
        return false;
    }
    m_scrolling = true;
    dragBy(delta.x());
    m_scrollPause.start();
    return true;
}
