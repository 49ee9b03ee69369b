#pragma once

#include <QCache>
#include <QImage>
#include <QString>

// Decoded images by key, least recently used dropped first once the total size passes
// the budget. Used from the user-interface thread only.
class ImageCache {
public:
    explicit ImageCache(qsizetype budgetBytes);

    // A null image when the key is not held; a hit counts as a use.
    QImage find(const QString &key);
    void insert(const QString &key, const QImage &image);
    qsizetype usedBytes() const;

private:
    // Cost in KiB, so that the budget fits QCache's integer cost.
    QCache<QString, QImage> m_images;
};
