#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Saves a PNG of `window` once its first frames are drawn, then quits the application.
// Used to look at screens without a person at the machine.
class Screenshot {
public:
    static void takeWhenDrawn(QWidget *window, const QString &path);
    // "1280x800" → 1280 × 800; an invalid size for anything else.
    static QSize parseSize(const QString &text);
};
