#pragma once

#include <QPushButton>
#include <QTimer>

// A push button that shows a small spinning ring in place of its label while busy.
// The owner disables it for the same time.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString &text, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
    int m_angle = 0;  // degrees, where the ring's arc starts
    QTimer m_spin;
};
