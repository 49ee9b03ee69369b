#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The small line icons of the timeline, calendar header and search, drawn rather than
// loaded so that they follow the theme's colours on every platform.
class LineIcons {
public:
    enum class Kind {
        list,
        clock,
        layers,
        pin,
        paperclip,
        image,
        video,
        microphone,
        file,
        event,
        document,
        note,
        search,
        refresh,
        settings,
        sun,
        moon,
        expandDown,
        expandUp,
        more,
        close,
        back
    };

    static void paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color);
    static QIcon icon(Kind kind, int size, const QColor &color);
};
