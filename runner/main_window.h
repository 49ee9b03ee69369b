#pragma once

#include <QMainWindow>

// The single main window: at least 400 × 500, size and position kept between runs
// under "MainWindow", one geometry per screen; Ctrl+Q quits and Ctrl+W closes it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
};
