/*
 * Converts paths by cleaning them and comparing them as text with the base path, and narrows
 * permissions to the owner.
 */
#include "core/platform/path_service.h"

#include "core/platform/path_error.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

PathService::PathService(const QString &basePath)
    : m_base(QDir::cleanPath(QDir(basePath).absolutePath())) {}

QString PathService::toAbsolute(const QString &path) const {
    const QString joined = path.startsWith(u'/') ? path : m_base + u'/' + path;
    // Cleaning comes before the check: with base /a, "x/../../b" becomes /b and is refused.
    const QString normalised = QDir::cleanPath(joined);
    // Without a base every absolute path would count as lying below it.
    if (m_base.isEmpty() || (normalised != m_base && !normalised.startsWith(m_base + u'/'))) {
        throw PathError(QStringLiteral("Path escapes app directory: ") + path);
    }
    return normalised;
}

QString PathService::toRelative(const QString &path) const {
    const QString normalised = QDir::cleanPath(path);
    // The trailing slash keeps a sibling such as /ab from counting as below /a; the base path
    // itself also comes back as given.
    const QString prefix = m_base + u'/';
    if (!m_base.isEmpty() && normalised.startsWith(prefix)) {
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
