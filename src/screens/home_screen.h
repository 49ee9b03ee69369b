#pragma once

#include <QWidget>

class QLabel;

// The main page of the window. It shows the application title until the day views
// are added to it.
class HomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit HomeScreen(QWidget *parent = nullptr);

private:
    QLabel *m_title;
};
