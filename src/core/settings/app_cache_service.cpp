/*
 * Empties two directories on worker threads and keeps the directories themselves. The path is
 * worked out on the calling thread and only the string is handed to the worker, so the objects
 * passed in need not outlive the call. A directory that does not exist counts as done.
 */
#include "core/settings/app_cache_service.h"

#include "core/common/tarno_error.h"
#include "core/platform/path_service.h"
#include "core/platform/standard_directories.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtConcurrent>

namespace {

Q_LOGGING_CATEGORY(lcAppCache, "tarno.settings.cache")

[[noreturn]] void fail(const QString &operation, const QString &error) {
    qCWarning(lcAppCache).noquote()
        << "[AppCacheService]" << operation + QStringLiteral(": ") + error;
    throw TarnoError(error);
}

// Deletes every entry of `directory`, links as links (never what they point to).
void emptyDirectory(const QString &operation, const QString &directory) {
    QDir dir(directory);
    // Without Hidden, dot files would stay behind; without NoDotAndDotDot, the parent directory
    // would be listed and deleted too.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isDir follows links, so the isSymLink test is what keeps removeRecursively out of a
        // link's target.
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.absoluteFilePath()).removeRecursively()
                                 : dir.remove(entry.fileName());
        // Stops at the first failure; entries deleted before it stay deleted.
        if (!removed) {
            fail(operation, QStringLiteral("cannot delete ") + entry.absoluteFilePath());
        }
    }
}

// Compares canonical paths, so a link to the home directory is recognised as well. Only an exact
// match counts: a subdirectory of the temporary directory may be emptied.
bool isShared(const QString &directory) {
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    for (const QString &shared : {QDir::tempPath(), QDir::homePath(), QDir::rootPath()}) {
        if (canonical == QFileInfo(shared).canonicalFilePath()) {
            return true;
        }
    }
    return false;
}

}  // namespace

QFuture<void> AppCacheService::deleteThumbnailCache(const PathService &tree) {
    const QString directory = QDir(tree.basePath()).filePath(PathService::kThumbnailsDir);
    return QtConcurrent::run([directory] {
        const QString operation = QStringLiteral("deleteThumbnailCache");
        if (!QFileInfo(directory).isDir()) {
            return;
        }
        emptyDirectory(operation, directory);
    });
}

QFuture<void> AppCacheService::clearAppCache(const StandardDirectories &directories) {
    const QString directory = directories.temporary();
    return QtConcurrent::run([directory] {
        const QString operation = QStringLiteral("clearAppCache");
        if (directory.isEmpty() || !QFileInfo(directory).isDir()) {
            return;
        }
        if (isShared(directory)) {
            fail(operation, QStringLiteral("refusing to empty the shared directory ") + directory);
        }
        emptyDirectory(operation, directory);
    });
}
