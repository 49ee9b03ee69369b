/*
 * Builds the name and path of a download and copies the attachment there on a worker thread. A
 * caller gets a name from the naming rule, turns it into a target path, may ask for a free
 * neighbour if that path is taken, and then starts the copy. Progress, result and failure all come
 * back through the future.
 */
#include "core/media/download_service.h"

#include "core/common/tarno_error.h"
#include "core/media/media_service.h"
#include "core/platform/standard_directories.h"
#include "core/settings/app_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

// The source is opened first, so an unreadable one fails before a directory or file is created.
// Each throw leaves the save file uncommitted, and its destructor then discards the partial data.
void copy(QPromise<QString> &promise, const QString &source, const QString &target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw TarnoError(in.errorString());
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        throw TarnoError(QStringLiteral("Cannot create %1").arg(QFileInfo(target).absolutePath()));
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        throw TarnoError(out.errorString());
    }
    const qint64 total = in.size();
    promise.setProgressRange(0, DownloadService::kProgressRange);
    QByteArray buffer(kChunkBytes, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            throw TarnoError(in.errorString());
        }
        if (read == 0) {
            break;
        }
        if (out.write(buffer.constData(), read) != read) {
            throw TarnoError(out.errorString());
        }
        copied += read;
        // An empty source would divide by zero here; its progress is set once, after the commit.
        // The minimum keeps the value in range if the source grows while it is read. With 4 MiB in
        // total, the first 1 MiB piece reports 250.
        if (total > 0) {
            promise.setProgressValue(
                int(std::min(copied, total) * DownloadService::kProgressRange / total));
        }
    }
    if (!out.commit()) {
        throw TarnoError(out.errorString());
    }
    promise.setProgressValue(DownloadService::kProgressRange);
    promise.addResult(target);
}

// Failures travel as they are: QtConcurrent would wrap them in QUnhandledException.
void copyInPieces(QPromise<QString> &promise, const QString &source, const QString &target) {
    try {
        copy(promise, source, target);
    } catch (...) {
        promise.setException(std::current_exception());
    }
}

}  // namespace

DownloadService::DownloadService(StandardDirectories &directories, const AppSettings &settings)
    : m_directories(directories), m_settings(settings) {}

QString DownloadService::targetPath(const QString &name, const QString &extension) const {
    const QString dir = m_directories.downloads();
    if (dir.isEmpty()) {
        throw TarnoError(QStringLiteral("Downloads directory unavailable"));
    }
    return dir + u'/' + name + extension;
}

bool DownloadService::exists(const QString &target) const {
    return QFileInfo::exists(target);
}

// The number goes before the last dot: "a.tar.gz" becomes "a.tar (2).gz". A name whose only dot
// comes first, such as ".profile", counts as all stem and becomes ".profile (2)".
QString DownloadService::keepBothPath(const QString &target) const {
    const QFileInfo info(target);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate =
            info.absolutePath() + u'/' + stem + QStringLiteral(" (%1)").arg(n) + extension;
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

// The worker gets copies of both strings and nothing of this object, so the copy does not depend
// on the service staying alive.
QFuture<QString> DownloadService::save(const QString &source, const QString &target) const {
    return QtConcurrent::run(copyInPieces, source, target);
}

QString DownloadService::generateDownloadName(const QString &kind, const QString &path,
                                              const QDateTime &now) const {
    const QString rule = m_settings.getDownloadNamingRule();
    // The stored name loses its leading time stamp and its extension: "1700000000000_cat.png"
    // gives "cat". The other rules join a prefix and the time `now`.
    if (rule == u"original") {
        const QString name = MediaService::displayName(path);
        const qsizetype dot = name.lastIndexOf(u'.');
        return dot > 0 ? name.left(dot) : name;
    }
    QString prefix;
    if (rule == u"custom") {
        prefix = m_settings.getDownloadCustomPrefix();
    } else if (kind == u"img") {
        prefix = QStringLiteral("IMG");
    } else if (kind == u"vid") {
        prefix = QStringLiteral("VID");
    } else if (kind == u"aud") {
        prefix = QStringLiteral("AUD");
    } else {
        // A kind without a prefix of its own uses its name in capitals, so "doc" gives "DOC".
        prefix = kind.toUpper();
    }
    return prefix + u'_' + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}
