/*
 * Replaces the label with a turning ring while busy. setBusy starts and stops a timer that
 * advances the angle and asks for a repaint, and paintEvent picks the normal or the busy look from
 * m_busy.
 */
#include "ui/common/busy_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kRingDiameter = 16;  // px
constexpr int kRingStroke = 2;     // px
constexpr int kFrameMs = 16;
// 30 frames of 16 ms make a full turn, about half a second.
constexpr int kDegreesPerFrame = 12;
}  // namespace

BusyButton::BusyButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    m_spin.setInterval(kFrameMs);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kDegreesPerFrame) % 360;
        update();
    });
}

void BusyButton::setBusy(bool busy) {
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    if (busy) {
        m_spin.start();
    } else {
        m_spin.stop();
    }
    // Needed in both directions: without it the label would not return promptly once the timer has
    // stopped.
    update();
}

void BusyButton::paintEvent(QPaintEvent *event) {
    if (!m_busy) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Clears the copy in the style option, not the button's own text, so the size hint and the
    // label to come back to are unchanged.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::ButtonText), kRingStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    QRect ring(0, 0, kRingDiameter, kRingDiameter);
    ring.moveCenter(rect().center());
    // Qt angles are in sixteenths of a degree, counter-clockwise.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}
