#include "app_directories.h"

#include <QDir>
#include <QStandardPaths>

QString AppDirectories::downloads() const {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return dir.isEmpty() ? QDir::homePath() : dir;
}

QString AppDirectories::temporary() const {
    return QDir::tempPath();
}
