/*
 * Copies attachments into the private directory of their kind under time-stamped names, and
 * answers questions about stored files: kind, icon, display name, size and duration text, storage
 * used. Imports from paths and from the file dialog meet in one routine that runs on a worker
 * thread, while image bytes take a shorter way to the images directory. Both ways claim their file
 * name through the same helper. Failures are logged and come back as an empty result, not as an
 * exception.
 */
#include "core/media/media_service.h"

#include "core/platform/file_dialogs.h"
#include "core/platform/path_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtConcurrent>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcMedia, "tarno.media")

namespace {

constexpr qint64 kCopyChunkBytes = 1 << 20;  // 1 MiB

// Entries in these three lists must be lower case and without a dot, the form bareExtension
// produces, or they never match.
const QStringList kImageExtensions = {
    QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("gif"),
    QStringLiteral("webp"), QStringLiteral("bmp"),  QStringLiteral("heic"), QStringLiteral("heif"),
    QStringLiteral("tiff"), QStringLiteral("svg")};
const QStringList kVideoExtensions = {
    QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"),  QStringLiteral("mkv"),
    QStringLiteral("wmv"), QStringLiteral("flv"), QStringLiteral("webm"), QStringLiteral("m4v")};
const QStringList kAudioExtensions = {
    QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"), QStringLiteral("flac"),
    QStringLiteral("ogg"), QStringLiteral("m4a"), QStringLiteral("wma"), QStringLiteral("opus")};

// Matches the digits and underscore that imports put before a name. createUnique counts this
// number up and displayName strips it, so the stored form and this pattern must change together.
const QRegularExpression &timeStampPrefix() {
    static const QRegularExpression re(QStringLiteral("^\\d+_"));
    return re;
}

// Extension of a base name, lower-cased, without the dot.
QString bareExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Accepts an extension with or without its dot and in either case: ".PDF" and "pdf" both become
// "pdf".
QString normaliseExtension(const QString &extension) {
    return QString(extension).remove(u'.').toLower();
}

// Opens a new file for `name` in `dir` that no other import can take: on a clash the
// leading milliseconds are counted up until the name is free, so the name the user sees
// stays the same.
std::optional<QString> createUnique(const QDir &dir, const QString &name, QFile &file) {
    QString candidate = name;
    const auto match = timeStampPrefix().match(name);
    // The captured length includes the underscore, hence the minus one. A name without a stamp is
    // first tried as it is and gets a stamp only after a clash.
    qint64 millis = match.hasMatch() ? name.left(match.capturedLength() - 1).toLongLong()
                                     : QDateTime::currentMSecsSinceEpoch();
    const QString rest = match.hasMatch() ? name.mid(match.capturedLength()) : name;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        file.setFileName(dir.filePath(candidate));
        // NewOnly makes the check and the creation one step: opening fails if the file exists, so
        // two imports cannot both take a name. On success the file stays open for the caller to
        // write.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (!PathService::makePrivate(file)) {
                file.remove();
                return std::nullopt;
            }
            return candidate;
        }
        // The open failed though no such file exists, so the name is not the problem and counting
        // up would not help.
        if (!file.exists()) {
            return std::nullopt;
        }
        // "1700000000000_cat.png" is followed by "1700000000001_cat.png"; displayName shows
        // "cat.png" for both.
        ++millis;
        candidate = QString::number(millis) + u'_' + rest;
    }
    return std::nullopt;
}

// Streams `source` into a new attachment file of `kind`; returns its relative path.
QString copyIn(const QString &base, const QString &source, const QString &baseName) {
    // The kind comes from the given name and not from the source path, since a picked file can
    // carry a name that differs from its path.
    const auto kind = MediaService::kindOf(baseName);
    QDir dir(base);
    const QString subdir = MediaService::directoryOf(kind);
    if (!PathService::makePrivateDirectory(dir.filePath(subdir)) || !dir.cd(subdir)) {
        throw std::runtime_error("cannot create attachment directory");
    }
    // Opened before the target is created, so that an unreadable source leaves no empty attachment
    // behind.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(in.errorString().toStdString());
    }
    QFile out;
    const QString stored = QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_' + baseName;
    const auto name = createUnique(dir, stored, out);
    if (!name) {
        throw std::runtime_error("cannot create attachment file");
    }
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(kCopyChunkBytes);
        // An empty chunk can mean the end of the data or a failed read; the error state tells them
        // apart. From here on a failure removes the partial target before throwing.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.remove();
            throw std::runtime_error(in.errorString().toStdString());
        }
        if (out.write(chunk) != chunk.size()) {
            out.remove();
            throw std::runtime_error(out.errorString().toStdString());
        }
    }
    // QFile buffers writes, so a full disk may show up only here. Without this check a truncated
    // copy could be reported as stored.
    if (!out.flush()) {
        out.remove();
        throw std::runtime_error(out.errorString().toStdString());
    }
    return subdir + u'/' + *name;
}

void append(ImportResult &result, MediaService::AttachmentKind kind, const QString &path) {
    switch (kind) {
        case MediaService::AttachmentKind::image:
            result.images.append(path);
            break;
        case MediaService::AttachmentKind::video:
            result.videos.append(path);
            break;
        case MediaService::AttachmentKind::audio:
            result.audios.append(path);
            break;
        case MediaService::AttachmentKind::file:
            result.files.append(path);
            break;
    }
}

// One file to import: `path` is where the bytes are read, `name` decides the kind and the stored
// name.
struct Source {
    QString path;
    QString name;
};

// Runs on a worker thread: copies never block the user-interface thread.
ImportResult importAll(const QString &base, const QList<Source> &sources) {
    ImportResult result;
    try {
        for (const Source &s : sources) {
            const QFileInfo info(s.path);
            // Missing paths and directories are skipped without failing the rest of the batch.
            if (!info.exists() || !info.isFile()) {
                continue;
            }
            // The path is recorded after copyIn returns, so the result lists complete copies only.
            append(result, MediaService::kindOf(s.name), copyIn(base, s.path, s.name));
        }
    } catch (const std::exception &e) {
        qCWarning(lcMedia).noquote() << "[MediaService] import:" << e.what();
        // One failed copy empties the whole result, including sources that were already copied.
        return {};
    }
    return result;
}

// Counts hidden files and subdirectories but no symbolic links, so linked data outside the tree is
// not added. A directory that does not exist yet gives 0.
qint64 directorySize(const QString &path) {
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

}  // namespace

// The base path is read here, on the calling thread; the worker holds copies of the strings and no
// reference to `into`.
QFuture<ImportResult> MediaService::importExternalFiles(const PathService &into,
                                                        const QStringList &paths) {
    QList<Source> sources;
    for (const QString &p : paths) {
        sources.append({p, QFileInfo(p).fileName()});
    }
    return QtConcurrent::run(importAll, into.basePath(), sources);
}

QFuture<ImportResult> MediaService::pickAnyFiles(const PathService &into, FileDialogs &dialogs) {
    // The continuation is launched asynchronously so that the copying does not run on the thread
    // that completes the dialog. `base` is captured by value because `into` may be gone by the
    // time the user has chosen.
    return dialogs.pickFiles(true, {})
        .then(QtFuture::Launch::Async,
              [base = into.basePath()](const QList<PickedFile> &picked) {
                  QList<Source> sources;
                  for (const PickedFile &f : picked) {
                      // Falls back to the last part of the path when the dialog gives no name.
                      sources.append(
                          {f.path, f.name.isEmpty() ? QFileInfo(f.path).fileName() : f.name});
                  }
                  return importAll(base, sources);
              })
        .onFailed([] { return ImportResult{}; });
}

// Stores the bytes in the images directory whatever extension the name has. The default name
// starts with a time stamp, so displayName shows it as "clipboard_image.png".
QFuture<std::optional<QString>> MediaService::saveImageBytes(
    const PathService &into, const QByteArray &bytes, const std::optional<QString> &originalName) {
    const QString name =
        originalName.value_or(QString::number(QDateTime::currentMSecsSinceEpoch()) +
                              QStringLiteral("_clipboard_image.png"));
    const QString base = into.basePath();
    return QtConcurrent::run([bytes, name, base]() -> std::optional<QString> {
        QDir dir(base);
        if (!PathService::makePrivateDirectory(dir.filePath(PathService::kImagesDir)) ||
            !dir.cd(PathService::kImagesDir)) {
            return std::nullopt;
        }
        // An existing file of that name belongs to another memo: never overwrite it.
        QFile out;
        const auto stored = createUnique(dir, name, out);
        // The order matters: nothing is written unless a name was claimed, and the flush brings
        // out errors still held in the buffer. The file is removed only if it was created here.
        if (!stored || out.write(bytes) != bytes.size() || !out.flush()) {
            if (stored) {
                out.remove();
            }
            qCWarning(lcMedia).noquote() << "[MediaService] saveImageBytes:" << out.errorString();
            return std::nullopt;
        }
        return PathService::kImagesDir + u'/' + *stored;
    });
}

// Goes by the extension alone and never looks at the content: "Photo.JPG" is an image, while a
// name with an unknown extension or none is a plain file.
MediaService::AttachmentKind MediaService::kindOf(const QString &fileName) {
    const QString ext = bareExtension(QFileInfo(fileName).fileName());
    if (kImageExtensions.contains(ext)) {
        return AttachmentKind::image;
    }
    if (kVideoExtensions.contains(ext)) {
        return AttachmentKind::video;
    }
    if (kAudioExtensions.contains(ext)) {
        return AttachmentKind::audio;
    }
    return AttachmentKind::file;
}

QString MediaService::directoryOf(AttachmentKind kind) {
    switch (kind) {
        case AttachmentKind::image:
            return PathService::kImagesDir;
        case AttachmentKind::video:
            return PathService::kVideosDir;
        case AttachmentKind::audio:
            return PathService::kAudiosDir;
        case AttachmentKind::file:
            return PathService::kFilesDir;
    }
    // Reached only by a value outside the enumeration, which is treated as a plain file.
    return PathService::kFilesDir;
}

// Keeps the dot, unlike bareExtension: "Report.PDF" gives ".pdf". Taking the file name first keeps
// a dot in a directory name from counting.
QString MediaService::getFileExtension(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

MediaService::FileIcon MediaService::getFileIcon(const QString &extension) {
    const QString ext = normaliseExtension(extension);
    if (ext == u"pdf") {
        return FileIcon::pdf;
    }
    if (ext == u"doc" || ext == u"docx" || ext == u"rtf" || ext == u"hwp") {
        return FileIcon::textDocument;
    }
    if (ext == u"xls" || ext == u"xlsx" || ext == u"csv") {
        return FileIcon::table;
    }
    if (ext == u"ppt" || ext == u"pptx") {
        return FileIcon::slideShow;
    }
    if (ext == u"txt" || ext == u"json" || ext == u"xml" || ext == u"md") {
        return FileIcon::article;
    }
    if (ext == u"zip" || ext == u"gz" || ext == u"tar") {
        return FileIcon::archive;
    }
    return FileIcon::generic;
}

// This choice is separate from the icon: csv is text here though getFileIcon shows it as a table.
bool MediaService::isTextFile(const QString &extension) {
    const QString ext = normaliseExtension(extension);
    return ext == u"txt" || ext == u"csv" || ext == u"json" || ext == u"xml" || ext == u"md";
}

QString MediaService::formatFileSize(qint64 bytes) {
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    constexpr qint64 kGiB = 1024 * kMiB;
    if (bytes < kKiB) {
        return QString::number(bytes) + QStringLiteral(" B");
    }
    if (bytes < kMiB) {
        return QString::number(static_cast<double>(bytes) / kKiB, 'f', 1) + QStringLiteral(" KB");
    }
    if (bytes >= kGiB) {
        return QString::number(static_cast<double>(bytes) / kGiB, 'f', 1) + QStringLiteral(" GB");
    }
    return QString::number(static_cast<double>(bytes) / kMiB, 'f', 1) + QStringLiteral(" MB");
}

// Part seconds are cut off, not rounded, and a negative length counts as zero: 65999 gives "01:05"
// and -1 gives "00:00".
QString MediaService::formatDuration(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The pattern is anchored at the start, so one stamp goes and later digits stay:
// "1700000000000_12_a.png" gives "12_a.png".
QString MediaService::displayName(const QString &path) {
    return QFileInfo(path).fileName().remove(timeStampPrefix());
}

QFuture<QList<StorageUsage>> MediaService::measureStorage(const PathService &tree) {
    const QString base = tree.basePath();
    // Walking the directories can be slow, so it runs on a worker with its own copy of the base
    // path. The result keeps the order of the list below, with an entry even for an empty
    // directory.
    return QtConcurrent::run([base] {
        const QList<std::pair<StorageUsage::Kind, QString>> dirs = {
            {StorageUsage::Kind::image, PathService::kImagesDir},
            {StorageUsage::Kind::video, PathService::kVideosDir},
            {StorageUsage::Kind::audio, PathService::kAudiosDir},
            {StorageUsage::Kind::thumbnail, PathService::kThumbnailsDir},
        };
        QList<StorageUsage> usage;
        for (const auto &[kind, dir] : dirs) {
            usage.append({kind, directorySize(base + u'/' + dir)});
        }
        return usage;
    });
}
