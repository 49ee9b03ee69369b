/*
 * Joins two wheels into one QTime held in m_time. A wheel that reports a value replaces its own
 * half of the time, keeps the other half and emits timeChanged; setTime goes the other way and
 * turns both wheels to a given time. The selection band is painted by the picker itself, behind
 * the wheels.
 */
#include "ui/calendar/wheel_time_picker.h"

#include "ui/calendar/drag_wheel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kHeight = 120;
// Must equal DragWheel::kItemExtent for the band to frame exactly one item.
constexpr int kBandHeight = 36;

// Pads with a zero, so 7 reads "07"; the wheels also match typed digits against these labels.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Expects a valid time. Seconds are dropped here and in setTime, so times compare by the minute:
// 09:05:30 equals 09:05.
WheelTimePicker::WheelTimePicker(QTime time, QWidget *parent)
    : QWidget(parent),
      m_time(time.hour(), time.minute()),
      m_hours(new DragWheel(24, time.hour(), twoDigits, this)),
      m_minutes(new DragWheel(60, time.minute(), twoDigits, this)) {
    setFixedHeight(kHeight);
    m_hours->setObjectName(QStringLiteral("hourWheel"));
    m_minutes->setObjectName(QStringLiteral("minuteWheel"));
    auto *layout = new QHBoxLayout(this);
    // Without margins the wheels are as high as the picker, which puts their centred item on the
    // band.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_hours, 1);
    layout->addWidget(new QLabel(QStringLiteral(":"), this));
    layout->addWidget(m_minutes, 1);
    connect(m_hours, &DragWheel::valueChanged, this, [this](int hour) {
        m_time = QTime(hour, m_time.minute());
        Q_EMIT timeChanged(m_time);
    });
    connect(m_minutes, &DragWheel::valueChanged, this, [this](int minute) {
        m_time = QTime(m_time.hour(), minute);
        Q_EMIT timeChanged(m_time);
    });
}

void WheelTimePicker::setTime(QTime time) {
    const QTime taken(time.hour(), time.minute());
    if (taken == m_time) {
        return;
    }
    // Set before the wheels turn, because each wheel's handler takes the other half of the time
    // from m_time.
    m_time = taken;
    m_hours->setValue(taken.hour());
    m_minutes->setValue(taken.minute());
}

void WheelTimePicker::paintEvent(QPaintEvent *) {
    // The band lies under the wheels; their items fade towards the ends by themselves.
    QPainter painter(this);
    QColor band = palette().color(QPalette::Highlight);
    band.setAlpha(40);
    // At a height of 120 the band covers 42 to 78, the slot in which a wheel draws its centred
    // item.
    painter.fillRect(QRect(0, (height() - kBandHeight) / 2, width(), kBandHeight), band);
}
