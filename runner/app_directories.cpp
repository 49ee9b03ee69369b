#include "app_directories.h"

#include <QDir>
#include <QStandardPaths>

QString AppDirectories::downloads() const {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return dir.isEmpty() ? QDir::homePath() : dir;
}

QString AppDirectories::temporary() const {
    // The desktop's temporary directory is shared by every program; Tarno's own cache
    // directory is the one it may empty.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}
