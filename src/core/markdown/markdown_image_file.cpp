/*
 * Resolves an image reference to a path in the document's folder, first by comparing cleaned paths
 * and then by comparing link targets, and reads image files up to a size limit.
 */
#include "core/markdown/markdown_image_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

std::optional<QString> MarkdownImageFile::localPath(const QString &documentFolder,
                                                    const QString &url) {
    if (documentFolder.isEmpty() || url.isEmpty() || url.startsWith(u'/') ||
        url.startsWith(u'\\')) {
        return std::nullopt;
    }
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || !parsed.scheme().isEmpty() || !parsed.host().isEmpty() ||
        parsed.path().isEmpty()) {
        return std::nullopt;
    }
    const QString folder = QDir::cleanPath(QFileInfo(documentFolder).absoluteFilePath());
    const QString path = QDir::cleanPath(QDir(folder).filePath(parsed.path()));
    // The added slash keeps siblings out: "/docs/ab/x.png" starts with "/docs/a" but not with
    // "/docs/a/".
    if (!path.startsWith(folder + u'/')) {
        return std::nullopt;
    }
    // A link inside the folder may still point out of it.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (!real.isEmpty() && !real.startsWith(realFolder + u'/')) {
        return std::nullopt;
    }
    return path;
}

std::optional<QByteArray> MarkdownImageFile::read(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) {
        return std::nullopt;
    }
    // Asking for one byte over the limit catches a file that grew after the size check.
    QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        return std::nullopt;
    }
    return bytes;
}
