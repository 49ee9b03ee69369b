#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;
class QRectF;

// The small line icons of memo cards, drawn rather than loaded so that they look the
// same on every platform and follow the theme's colours.
class CardIcons {
public:
    enum class Kind {
        lock,
        brokenImage,
        link,
        event,
        location,
        article,
        reply,
        file,
        audio,
        video,
        today,
        remove,
        edit,
        quote,
        close
    };

    static QPixmap pixmap(Kind kind, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    static void paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color);
};
