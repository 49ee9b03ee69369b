#pragma once

#include "widgets/image_cache.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>

// Decodes attachment images off the user-interface thread, already scaled to the size
// they are shown at, and keeps them in an ImageCache. Each file and size is decoded
// once while it stays cached, however many cards ask for it at the same time.
class ImageLoader : public QObject {
    Q_OBJECT

public:
    struct Request {
        QString path;  // absolute
        QSize box;     // device pixels; height 0 keeps the aspect ratio at box width
        bool blurred = false;

        QString key() const;
    };
    using Callback = std::function<void(const QImage &image)>;

    static ImageLoader &instance();

    // Answers at once from the cache (true), or decodes and calls `done` later on this
    // thread unless `receiver` is gone by then (false). A file that cannot be read
    // answers with a null image.
    bool load(const Request &request, QObject *receiver, Callback done);
    // The cached image, or a null image; does not start a decode.
    QImage cached(const Request &request);

    // The decode itself: reads at a reduced size when the format allows, crops to the
    // box's aspect ratio, scales to the box and, for secured images, blurs.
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
