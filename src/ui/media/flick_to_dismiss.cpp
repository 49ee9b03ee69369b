/*
 * Turns an upward mouse drag over a widget into a dismiss gesture. The filter follows press, move
 * and release, and reports the vertical offset through offsetChanged() for others to apply. On
 * release an animation drives the same offset back to 0 or out past the top, ending in settled()
 * or dismissed().
 */
#include "ui/media/flick_to_dismiss.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

FlickToDismiss::FlickToDismiss(QWidget *target, ZoomedIn zoomedIn)
    : QObject(target), m_target(target), m_zoomedIn(std::move(zoomedIn)) {
    // Children (image, video, buttons) get the events first; the application filter
    // sees them all and keeps those meant for the target's tree.
    qApp->installEventFilter(this);
    m_animation.setDuration(kAnimationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toReal()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_dismissing) {
            Q_EMIT dismissed();
        } else {
            Q_EMIT settled();
        }
    });
}

qreal FlickToDismiss::backgroundOpacity(qreal offset) {
    // Fades evenly with distance in either direction: -150 gives 0.5, and 300 or more gives 0.
    return std::clamp(1.0 - std::abs(offset) / 300.0, 0.0, 1.0);
}

bool FlickToDismiss::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!m_target || !widget || (widget != m_target && !m_target->isAncestorOf(widget))) {
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const qreal y = mouse->globalPosition().y();
    if (type == QEvent::MouseButtonPress) {
        // An ignored press is offered to the parent widget too and passes this filter again; the
        // tracking flag keeps the first start point.
        if (!m_dismissing && !m_tracking && mouse->button() == Qt::LeftButton) {
            m_tracking = true;
            m_startY = y;
            m_dragging = false;
            m_animation.stop();
        }
        return false;
    }
    if (type == QEvent::MouseMove) {
        // While zoomed in, moves are left to the child widgets. Without a callback the content
        // counts as not zoomed.
        if (!m_tracking || m_dismissing || (m_zoomedIn && m_zoomedIn())) {
            return false;
        }
        const qreal difference = y - m_startY;
        // Up is negative, so a downward move does not start a drag. Once started, the offset
        // follows the pointer both ways.
        if (!m_dragging && difference < -kStartDistance) {
            m_dragging = true;
        }
        if (m_dragging) {
            setOffset(difference);
        }
        return m_dragging;
    }
    if (!m_tracking || mouse->button() != Qt::LeftButton) {
        return false;
    }
    m_tracking = false;
    if (!m_dragging || m_dismissing) {
        return false;
    }
    m_dragging = false;
    // Exactly at the dismiss distance the content still settles back.
    if (m_offset >= -kDismissDistance) {
        animateTo(0, QEasingCurve::OutCubic);
    } else {
        // Set before the animation, whose end reads it to choose the signal. It stays set, so
        // later presses start no new drag.
        m_dismissing = true;
        animateTo(-m_target->window()->height(), QEasingCurve::InCubic);
    }
    // The release ends a drag, not a tap.
    return true;
}

void FlickToDismiss::setOffset(qreal offset) {
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    Q_EMIT offsetChanged(offset);
}

void FlickToDismiss::animateTo(qreal end, QEasingCurve curve) {
    m_animation.stop();
    m_animation.setStartValue(m_offset);
    m_animation.setEndValue(end);
    m_animation.setEasingCurve(curve);
    m_animation.start();
}
