#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

// A cyclic wheel of `count` values (0 … count − 1) turned by dragging or scrolling.
// Its position is a real number in items; the centred value is the rounded position
// wrapped into range. A drag release flings and snaps to an item; scrolling snaps to
// the nearest item 80 ms after the last scroll event; the arrow keys step it, and typed
// digits turn it to the value whose label reads that number.
class DragWheel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kItemExtent = 36;  // pixels per item
    static constexpr int kSettleMs = 80;
    static constexpr int kAnimationMs = 300;
    static constexpr double kFlingSeconds = 0.12;
    // Digits typed within this time of each other make one number.
    static constexpr int kTypeAheadMs = 1000;

    using Label = std::function<QString(int)>;

    DragWheel(int count, int initialValue, Label label, QWidget *parent = nullptr);

    int value() const { return m_lastReported; }
    double position() const { return m_position; }
    // Turns to `value` unless it is the value last reported.
    void setValue(int value);

    static int wrap(int x, int count) { return ((x % count) + count) % count; }

    QSize sizeHint() const override { return {56, 120}; }

Q_SIGNALS:
    void valueChanged(int value);
    // The wheel came to rest on an item after a drag, a scroll or setValue.
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Up and Down step one value, Page Up and Page Down five; digits choose a value.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void moveBy(double items);
    void settle(double velocity);
    void animateTo(double target);
    void report();
    void typeDigit(QChar digit);
    // The value whose label reads `number`, or -1.
    int valueLabelled(int number) const;

    int m_count;
    Label m_label;
    double m_position;
    int m_lastReported;
    QString m_typed;
    QElapsedTimer m_typedAt;
    double m_animationStart = 0;
    double m_animationTarget = 0;
    QVariantAnimation m_animation;
    QTimer m_settleTimer;
    // The drag in progress: the last pointer height and time, and the speed measured
    // between the last two moves (pixels per second).
    bool m_dragging = false;
    double m_lastY = 0;
    quint64 m_lastMoveMs = 0;
    double m_velocity = 0;
};
