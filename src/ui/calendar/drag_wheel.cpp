/*
 * Turns drags, scrolls and keys into a real-valued position and reports the item it rounds to.
 * Drags and scrolls shift the position through moveBy, which cancels a running turn and a pending
 * snap; releases, the scroll timer, keys and setValue go through animateTo, which eases to a whole
 * item. Both paths end in report, which emits valueChanged when the rounded, wrapped position
 * differs from m_lastReported. The position may leave 0 … count − 1 on the way and is wrapped back
 * when a turn finishes.
 */
#include "ui/calendar/drag_wheel.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// One notch of a mouse wheel is 120 angle units; it turns the wheel by one item.
constexpr double kAngleUnitsPerNotch = 120.0;
constexpr int kVisibleAround = 3;
// Distance from the centre, in items, at which an item has faded out completely.
constexpr double kFadeItems = 2.5;

}  // namespace

// `count` must be positive, because wrap takes a remainder by it, and `label` must answer for each
// value from 0 to count − 1.
DragWheel::DragWheel(int count, int initialValue, Label label, QWidget *parent)
    : QWidget(parent),
      m_count(count),
      m_label(std::move(label)),
      m_position(wrap(initialValue, count)),
      m_lastReported(wrap(initialValue, count)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    // The animation runs from 0 to 1 for every turn; the real ends are in m_animationStart and
    // m_animationTarget and are mixed in below.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
        // A value that arrives while the animation is not running belongs to no turn and must not
        // move the wheel.
        if (m_animation.state() != QAbstractAnimation::Running) {
            return;
        }
        m_position = m_animationStart + (m_animationTarget - m_animationStart) * t.toDouble();
        update();
        report();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Wrapping drops whole revolutions without a visible jump, since painting wraps each label
        // too: an hour wheel that stops at 25 goes on from 1. A turn cut short by stop() does not
        // get here, so settled() is sent for completed turns alone.
        m_position = wrap(static_cast<int>(std::lround(m_animationTarget)), m_count);
        update();
        report();
        Q_EMIT settled();
    });
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(kSettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] { settle(0); });
}

// Out-of-range values are wrapped first, so 24 on an hour wheel means 0. The target is the plain
// value, not the nearest equivalent one: from rest at 23, setValue(0) turns back through 23 items.
void DragWheel::setValue(int value) {
    value = wrap(value, m_count);
    if (value == m_lastReported) {
        return;
    }
    m_lastReported = value;
    animateTo(value);
}

void DragWheel::moveBy(double items) {
    m_animation.stop();
    m_settleTimer.stop();
    m_position += items;
    update();
    report();
}

// Carries the wheel on by the distance covered in kFlingSeconds at this speed, then rounds to an
// item. The velocity is in pixels per second, positive downwards, hence the minus. At −600 the
// fling is 72 px or 2 items, so 5.3 goes to 7.3 and lands on 7; at 0 it is a plain snap.
void DragWheel::settle(double velocity) {
    animateTo(std::round(m_position - velocity * kFlingSeconds / kItemExtent));
}

void DragWheel::animateTo(double target) {
    // start() does nothing on a running animation, so a new turn has to stop the old one first to
    // get its full duration from the present position.
    m_animation.stop();
    m_animationStart = m_position;
    m_animationTarget = target;
    m_animation.start();
}

void DragWheel::report() {
    // Positions below zero count from the end: −1 on an hour wheel reports 23.
    const int centred = wrap(static_cast<int>(std::lround(m_position)), m_count);
    if (centred != m_lastReported) {
        m_lastReported = centred;
        Q_EMIT valueChanged(centred);
    }
}

void DragWheel::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastY = event->position().y();
    m_lastMoveMs = event->timestamp();
    // With no move before the release the speed stays 0, and a plain click just snaps to the
    // nearest item.
    m_velocity = 0;
    m_animation.stop();
    m_settleTimer.stop();
}

void DragWheel::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        return;
    }
    const double y = event->position().y();
    const double delta = y - m_lastY;
    const quint64 elapsed = event->timestamp() - m_lastMoveMs;
    // Two moves with the same timestamp give no measurable speed; 0 avoids the division. A move of
    // −6 px in 10 ms gives −600 px/s.
    m_velocity = elapsed > 0 ? delta * 1000.0 / static_cast<double>(elapsed) : 0;
    m_lastY = y;
    m_lastMoveMs = event->timestamp();
    // Items follow the pointer: dragging down by 36 px brings the previous item to the centre.
    moveBy(-delta / kItemExtent);
}

void DragWheel::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    settle(m_velocity);
}

void DragWheel::wheelEvent(QWheelEvent *event) {
    // Touchpads may give exact pixels; otherwise the angle is converted, so one notch of 120
    // becomes 36 px, which is one item.
    const double delta = !event->pixelDelta().isNull()
                             ? event->pixelDelta().y()
                             : event->angleDelta().y() * kItemExtent / kAngleUnitsPerNotch;
    if (delta == 0) {
        return;
    }
    event->accept();
    moveBy(delta / kItemExtent);
    // This has to follow moveBy, which stops the timer. Each further scroll event restarts it, so
    // the snap waits until scrolling pauses.
    m_settleTimer.start();
}

void DragWheel::keyPressEvent(QKeyEvent *event) {
    constexpr int kPageStep = 5;
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Down:
            step = 1;
            break;
        case Qt::Key_PageUp:
            step = -kPageStep;
            break;
        case Qt::Key_PageDown:
            step = kPageStep;
            break;
        default:
            if (event->text().size() == 1 && event->text().front().isDigit()) {
                event->accept();
                typeDigit(event->text().front());
                return;
            }
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
    // Steps count from the item centred at this moment, even in the middle of a turn, and the
    // unwrapped target lets Down go from 23 on to 24, shown as 0.
    animateTo(std::round(m_position) + step);
}

// Builds a number digit by digit and turns to it after each one: "1" then "2" goes to 1, then to
// 12. A digit that fits no label even by itself leaves the wheel where it is.
void DragWheel::typeDigit(QChar digit) {
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > kTypeAheadMs) {
        m_typed.clear();
    }
    m_typedAt.start();
    m_typed += digit;
    int value = valueLabelled(m_typed.toInt());
    if (value < 0) {
        // "9" then "5" on an hour wheel: 95 is no hour, so the 5 starts a new number.
        m_typed = digit;
        value = valueLabelled(m_typed.toInt());
    }
    if (value >= 0) {
        setValue(value);
    }
}

// Compares the number at the start of each label, so "07" matches 7 and text after the digits is
// ignored. If several labels match, the lowest value wins.
int DragWheel::valueLabelled(int number) const {
    for (int i = 0; i < m_count; ++i) {
        const QString label = m_label(i).trimmed();
        qsizetype digits = 0;
        while (digits < label.size() && label[digits].isDigit()) {
            ++digits;
        }
        bool ok = false;
        // The check of `ok` keeps a label without leading digits from passing for 0.
        if (label.left(digits).toInt(&ok) == number && ok) {
            return i;
        }
    }
    return -1;
}

void DragWheel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setClipRect(rect());
    const int centre = static_cast<int>(std::lround(m_position));
    // `i` is left unwrapped so that offsets stay continuous across the seam; wrapping happens when
    // the label is fetched.
    for (int i = centre - kVisibleAround; i <= centre + kVisibleAround; ++i) {
        const double offset = i - m_position;
        const double top = height() / 2.0 - kItemExtent / 2.0 + kItemExtent * offset;
        // Opacity is 1 at the centre, 0.6 one item away and 0 from 2.5 items on. Halfway through a
        // turn the outermost item can be 3.5 away, which the clamp keeps from going negative.
        painter.setOpacity(std::clamp(1.0 - std::abs(offset) / kFadeItems, 0.0, 1.0));
        QFont font = painter.font();
        const bool centred = std::abs(offset) < 0.5;
        font.setPointSize(centred ? 18 : 14);
        font.setBold(centred);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, top, width(), kItemExtent), Qt::AlignCenter,
                         m_label(wrap(i, m_count)));
    }
}
