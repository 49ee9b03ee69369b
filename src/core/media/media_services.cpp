/*
 * Keeps one set of media helpers together and answers file lengths from a fresh look at the disk
 * per call; an empty file gives 0, not none.
 */
#include "core/media/media_services.h"

#include <QFileInfo>

MediaServices::MediaServices(StandardDirectories &directories, const QString &thumbnailDirectory,
                             const AppSettings &settings)
    : m_thumbnailer(thumbnailDirectory), m_downloads(directories, settings) {}

std::optional<qint64> MediaServices::fileSize(const QString &path) const {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return std::nullopt;
    }
    return info.size();
}
