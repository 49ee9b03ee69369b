#pragma once

#include <QTime>
#include <QWidget>

class DragWheel;

// A time of day on two cyclic wheels, hours (00–23) and minutes (00–59), around a
// centred selection band.
class WheelTimePicker : public QWidget {
    Q_OBJECT

public:
    explicit WheelTimePicker(QTime time, QWidget *parent = nullptr);

    QTime time() const { return m_time; }
    // Takes over a time the owner set; the wheels turn to it.
    void setTime(QTime time);

    DragWheel *hourWheel() const { return m_hours; }
    DragWheel *minuteWheel() const { return m_minutes; }

Q_SIGNALS:
    void timeChanged(QTime time);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTime m_time;
    DragWheel *m_hours;
    DragWheel *m_minutes;
};
