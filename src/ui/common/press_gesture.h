#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

class QWidget;

// Tap and long press with the primary button on one widget. A press held for
// kLongPressMs without moving away is a long press, and its release is no tap.
class PressGesture : public QObject {
    Q_OBJECT

public:
    static constexpr int kLongPressMs = 500;

    using Action = std::function<void()>;
    // Watches `target` and lives as long as it does.
    PressGesture(QWidget *target, Action onTap, Action onLongPress = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Action m_onTap;
    Action m_onLongPress;
    QTimer m_timer;
    QPoint m_pressPos;
    bool m_pressed = false;
};
