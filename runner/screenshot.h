#pragma once

#include <QSize>
#include <QString>

class QMainWindow;

// Saves a PNG of `window` once its first frames are drawn, then quits the application.
// Used to look at screens without a person at the machine.
class Screenshot {
public:
    struct View {
        bool timelinePage = false;
        bool monthCalendar = false;
        // The search screen with this query's results, when not empty.
        QString searchQuery;
    };
    static void takeWhenDrawn(QMainWindow *window, const QString &path, View view);
    // "1280x800" → 1280 × 800; an invalid size for anything else.
    static QSize parseSize(const QString &text);
};
