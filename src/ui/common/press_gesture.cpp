/*
 * Tells a tap from a long press by filtering one widget's mouse events. A left press sets
 * m_pressed and starts the timer if there is a long-press action; whichever comes first of moving
 * away, the timeout and the release clears the flag, so one press leads to at most one action.
 */
#include "ui/common/press_gesture.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr int kMoveSlopPx = 8;

}  // namespace

PressGesture::PressGesture(QWidget *target, Action onTap, Action onLongPress)
    : QObject(target), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kLongPressMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Cleared before the action runs, so the release that follows is not a tap.
        m_pressed = false;
        if (m_onLongPress) {
            m_onLongPress();
        }
    });
    target->installEventFilter(this);
    if (m_onTap) {
        target->setCursor(Qt::PointingHandCursor);
    }
}

bool PressGesture::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton) {
                break;
            }
            m_pressed = true;
            m_pressPos = mouse->position().toPoint();
            if (m_onLongPress) {
                m_timer.start();
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_pressed &&
                (mouse->position().toPoint() - m_pressPos).manhattanLength() > kMoveSlopPx) {
                m_pressed = false;
                m_timer.stop();
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton) {
                break;
            }
            const bool tap = m_pressed;
            m_pressed = false;
            m_timer.stop();
            if (tap && m_onTap) {
                m_onTap();
            }
            // Left presses and releases are consumed here and do not reach the target's own
            // handlers.
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
