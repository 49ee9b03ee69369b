/*
 * Wraps a QCache that owns heap copies of the images and counts in KiB, rounded down but at least
 * 1, so even a tiny image uses some of the budget.
 */
#include "ui/media/image_cache.h"

#include <algorithm>

namespace {

qsizetype costOf(const QImage &image) {
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

}  // namespace

ImageCache::ImageCache(qsizetype budgetBytes)
    : m_images(std::max<qsizetype>(1, budgetBytes / 1024)) {}

QImage ImageCache::find(const QString &key) {
    const QImage *image = m_images.object(key);
    return image ? *image : QImage();
}

void ImageCache::insert(const QString &key, const QImage &image) {
    // QCache takes ownership of the copy and deletes it at once if its cost alone exceeds the
    // budget.
    m_images.insert(key, new QImage(image), costOf(image));
}

qsizetype ImageCache::usedBytes() const {
    return m_images.totalCost() * 1024;
}
