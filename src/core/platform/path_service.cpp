#include "core/platform/path_service.h"

#include "core/platform/path_error.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

namespace {

QString &base() {
    static QString path;
    return path;
}

}  // namespace

void PathService::init(const QString &basePath) {
    base() = QDir::cleanPath(QDir(basePath).absolutePath());
}

const QString &PathService::basePath() {
    return base();
}

QString PathService::toAbsolute(const QString &path) {
    const QString joined = path.startsWith(u'/') ? path : base() + u'/' + path;
    const QString normalised = QDir::cleanPath(joined);
    if (normalised != base() && !normalised.startsWith(base() + u'/')) {
        throw PathError(QStringLiteral("Path escapes app directory: ") + path);
    }
    return normalised;
}

QString PathService::toRelative(const QString &path) {
    const QString normalised = QDir::cleanPath(path);
    const QString prefix = base() + u'/';
    if (normalised.startsWith(prefix)) {
        return normalised.mid(prefix.size());
    }
    return path;
}

bool PathService::makePrivateDirectory(const QString &directory) {
    return QDir().mkpath(directory) &&
           QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool PathService::makePrivate(QFileDevice &file) {
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
