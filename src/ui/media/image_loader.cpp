/*
 * Turns requests into decoded images. load() answers on the spot from the failed keys or the
 * cache; otherwise it queues the caller under the request's key, and the first caller for a key
 * starts decode() on the small thread pool. finish() then records the result and calls everyone
 * queued. The cache, the failed set and the waiting map are not touched by decode(), which works
 * on its own copy of the request.
 */
#include "ui/media/image_loader.h"

#include "core/common/when_finished.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kCacheBudgetBytes = 96 * 1024 * 1024;  // 96 MiB of decoded pixels
constexpr int kDecodeThreads = 2;

}  // namespace

// Cheap stand-in for a Gaussian blur of sigma 8: two rounds of shrinking to an eighth
// and smooth scaling back, which spreads each pixel over about the same radius.
QImage ImageLoader::blurred(const QImage &image) {
    QImage out = image;
    for (int round = 0; round < 2; ++round) {
        // An 800×600 image goes to 100×75 and back, twice. The minimum of 1 keeps sides under 8
        // pixels from becoming 0, which would give a null image.
        const QSize small(std::max(1, out.width() / 8), std::max(1, out.height() / 8));
        out = out.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return out;
}

// `encoded` is not part of the key: requests with the same path, box and blur share one result,
// whatever bytes they carry.
QString ImageLoader::Request::key() const {
    return QStringLiteral("%1|%2x%3|%4")
        .arg(path)
        .arg(box.width())
        .arg(box.height())
        .arg(blurred ? 1 : 0);
}

ImageLoader &ImageLoader::instance() {
    static ImageLoader loader;
    return loader;
}

ImageLoader::ImageLoader() : m_cache(kCacheBudgetBytes) {
    m_pool.setMaxThreadCount(kDecodeThreads);
}

QImage ImageLoader::cached(const Request &request) {
    return m_cache.find(request.key());
}

// On a hit or a known failure `done` runs before load() returns, so callers must have their state
// ready first.
bool ImageLoader::load(const Request &request, QObject *receiver, Callback done) {
    const QString key = request.key();
    if (m_failed.contains(key)) {
        done(QImage());
        return true;
    }
    const QImage hit = m_cache.find(key);
    if (!hit.isNull()) {
        done(hit);
        return true;
    }
    // Must be read before the next line, where operator[] creates the entry.
    const bool started = m_waiting.contains(key);
    m_waiting[key].append({QPointer<QObject>(receiver), std::move(done)});
    if (!started) {
        whenFinished(QtConcurrent::run(&m_pool, [request] { return decode(request); }), this,
                     [this, key](const QFuture<QImage> &image) { finish(key, image.result()); });
    }
    return false;
}

void ImageLoader::finish(const QString &key, const QImage &image) {
    if (image.isNull()) {
        m_failed.insert(key);
    } else {
        m_cache.insert(key, image);
    }
    // The entry is taken out before the callbacks run, so one that calls load() again cannot
    // disturb this loop.
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter &waiter : waiters) {
        if (waiter.receiver) {
            waiter.done(image);
        }
    }
}

QImage ImageLoader::decode(const Request &request) {
    QBuffer encoded;
    QImageReader reader;
    if (request.encoded.isEmpty()) {
        reader.setFileName(request.path);
    } else {
        encoded.setData(request.encoded);
        reader.setDevice(&encoded);
    }
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    const QSize box = request.box;
    QSize target;
    if (source.isValid() && !source.isEmpty() && box.width() > 0) {
        // The larger ratio makes both sides cover the box: 4000×3000 for 300×300 gives max(0.075,
        // 0.1) = 0.1, so 400×300 is read. The cap at 1 prevents enlarging.
        double scale = box.height() > 0 ? std::max(double(box.width()) / source.width(),
                                                   double(box.height()) / source.height())
                                        : double(box.width()) / source.width();
        scale = std::min(scale, 1.0);
        target = QSize(std::max(1, int(std::ceil(source.width() * scale))),
                       std::max(1, int(std::ceil(source.height() * scale))));
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (box.width() > 0 && box.height() > 0) {
        // Cover: crop the middle to the box's aspect ratio, then scale down to the box. A
        // smaller picture is never enlarged here: it is stretched where it is drawn.
        const double boxAspect = double(box.width()) / box.height();
        QRect crop = image.rect();
        // Continuing with 400×300 for a square box: 1.33 > 1, so the width becomes 300 and the
        // crop starts at x = 50.
        if (double(image.width()) / image.height() > boxAspect) {
            crop.setWidth(std::max(1, int(std::lround(image.height() * boxAspect))));
            crop.moveLeft((image.width() - crop.width()) / 2);
        } else {
            crop.setHeight(std::max(1, int(std::lround(image.width() / boxAspect))));
            crop.moveTop((image.height() - crop.height()) / 2);
        }
        image = image.copy(crop);
        if (image.width() > box.width()) {
            image = image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else if (box.width() > 0 && image.width() > box.width()) {
        image = image.scaledToWidth(box.width(), Qt::SmoothTransformation);
    }
    // Blurring comes after scaling, so its strength relates to the pixels shown, not to the
    // source's resolution.
    if (request.blurred) {
        image = blurred(image);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
