#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

// The application's small line icons (cards, composer, timeline, calendar header,
// search, sync panel), drawn rather than loaded so that they stay sharp at every pixel ratio and
// follow the theme's colours on every platform.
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
        back,
        lock,
        brokenImage,
        link,
        location,
        article,
        reply,
        audio,
        today,
        remove,
        edit,
        quote,
        play,
        pause,
        download,
        fullscreen,
        openInNew,
        cloudOff,
        cloudQueue,
        cloudDone,
        login,
        stop,
        sync,
        phone,
        iphone,
        laptop,
        desktop,
        computer,
        devices,
        person,
        info,
        chevronRight,
        logout,
        language,
        shield,
        bug,
        check,
        folder,
        help
    };

    static void paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color);
    // Fixed at `devicePixelRatio`; a label that must follow its screen uses LineIconLabel.
    static QPixmap pixmap(Kind kind, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    // Drawn afresh at whatever size and pixel ratio it is shown at; `size` is its natural
    // size.
    static QIcon icon(Kind kind, int size, const QColor &color);
};
