#pragma once

#include "ui/media/image_cache.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>

// Decodes attachment and link-preview images off the user-interface thread, already
// scaled to the device pixels they are shown at (never beyond the picture's own size),
// and keeps them in an ImageCache. Each image and
// size is decoded once while it stays cached, however many cards ask for it at once.
class ImageLoader : public QObject {
    Q_OBJECT

public:
    struct Request {
        QString path;  // absolute; for `encoded` bytes, the address they came from
        QSize box;     // device pixels; height 0 keeps the aspect ratio at box width
        bool blurred = false;
        QByteArray encoded = {};  // when set, decoded instead of reading `path`

        QString key() const;
    };
    using Callback = std::function<void(const QImage &image)>;

    static ImageLoader &instance();

    // Answers at once from the cache (true), or decodes and calls `done` later on this
    // thread unless `receiver` is gone by then (false). A file or bytes that cannot be
    // read answer with a null image.
    bool load(const Request &request, QObject *receiver, Callback done);
    // The cached image, or a null image; does not start a decode.
    QImage cached(const Request &request);

    // The decode itself: reads at a reduced size when the format allows, crops to the
    // box's aspect ratio, scales down to the box and, for secured images, blurs.
    static QImage decode(const Request &request);
    // The blur of secured images and chips.
    static QImage blurred(const QImage &image);

private:
    ImageLoader();
    void finish(const QString &key, const QImage &image);

    struct Waiter {
        QPointer<QObject> receiver;
        Callback done;
    };
    ImageCache m_cache;
    QSet<QString> m_failed;
    QHash<QString, QList<Waiter>> m_waiting;
    QThreadPool m_pool;
};
