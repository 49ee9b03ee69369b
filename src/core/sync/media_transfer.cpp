/*
 * Streams a memo's attachment files to a peer and takes in the peer's. For each file
 * sendMediaFiles() writes a header with size, digest and chunk count, then exactly that many
 * chunks, and waits for the acknowledgement; receiveMediaFiles() mirrors these steps, so both
 * sides must keep to the count or the stream falls out of step. Arriving bytes go to a temporary
 * file, which reaches the callback only after its digest matches, and storeReceivedFile() renames
 * such a file into place. isTravellingPath() filters what is sent, the separate isSyncablePath()
 * what is stored.
 */
#include "core/sync/media_transfer.h"

#include "core/journal/memo.h"
#include "core/platform/path_service.h"
#include "core/security/sha256_hasher.h"
#include "core/sync/incoming_file_writer.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_protocol_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryFile>

#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

namespace {

const QString kIncomingDir = QStringLiteral(".sync_incoming");

// Rounds up, with at least one chunk: 0 bytes give 1, kChunkBytes give 1 and kChunkBytes + 1 give
// 2. The sender announces this number and the receiver checks the header against it.
int64_t chunkCountFor(int64_t size) {
    return std::max<int64_t>(1, (size + SyncFormat::kChunkBytes - 1) / SyncFormat::kChunkBytes);
}

QString locationOf(const QString &basePath, const QString &path) {
    return basePath + u'/' + path;
}

// "thumbnails/" is looked for anywhere in the path, whereas ".." counts only as a whole segment:
// "a/../b" is left out but "a/b..c" travels.
bool isTravellingPath(const QString &path) {
    if (path.isEmpty() || path.contains(QLatin1String("thumbnails/")) || path.startsWith(u'/')) {
        return false;
    }
    return !path.split(u'/').contains(QStringLiteral(".."));
}

SyncMessage fileHeader(const QString &path, int64_t size, const QString &sha256, int64_t chunks) {
    return {SyncMessageType::fileHeader,
            {{QStringLiteral("path"), path},
             {QStringLiteral("size"), static_cast<qint64>(size)},
             {QStringLiteral("sha256"), sha256},
             {QStringLiteral("chunks"), static_cast<qint64>(chunks)}}};
}

// What the sender's first pass over a file found.
struct FileDigest {
    int64_t size = 0;
    QString sha256;
};

// Nothing when the file cannot be read or the pass is cancelled.
std::optional<FileDigest> digestOf(const QString &location, const std::atomic<bool> &cancelled) {
    QFile file(location);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray buffer(SyncFormat::kChunkBytes, Qt::Uninitialized);
    Sha256Hasher hash;
    FileDigest digest;
    // read() gives 0 at the end and a negative number on failure. The size is summed from the
    // bytes hashed, so size and digest describe the same content. The flag is looked at once per
    // piece read, which bounds how long a cancelled pass goes on.
    for (qint64 n; (n = file.read(buffer.data(), buffer.size())) != 0;) {
        if (n < 0 || cancelled) {
            return std::nullopt;
        }
        hash.add(QByteArrayView(buffer.constData(), n));
        digest.size += n;
    }
    digest.sha256 = hash.finishHex();
    return digest;
}

}  // namespace

const QStringList &MediaTransfer::attachmentDirectories() {
    static const QStringList dirs{PathService::kImagesDir, PathService::kVideosDir,
                                  PathService::kAudiosDir, PathService::kFilesDir,
                                  PathService::kMarkdownDir};
    return dirs;
}

bool MediaTransfer::isSyncablePath(const QString &path) {
    if (path.startsWith(u'/') || path.contains(u'\\') || path.contains(QChar(0))) {
        return false;
    }
    const QStringList segments = path.split(u'/');
    // Two segments are the least, so the name of an attachment directory alone does not pass.
    // Splitting turns a doubled or trailing slash into an empty segment, which the loop below
    // refuses.
    if (segments.size() < 2 || !attachmentDirectories().contains(segments.first())) {
        return false;
    }
    for (const QString &s : segments) {
        if (s.isEmpty() || s == u'.' || s == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

QStringList MediaTransfer::collectMediaPaths(const Memo &memo) {
    QStringList paths;
    for (const QStringList *list :
         {&memo.imagePaths, &memo.videoPaths, &memo.audioPaths, &memo.filePaths}) {
        for (const QString &path : *list) {
            if (isTravellingPath(path)) {
                paths << path;
            }
        }
    }
    if (memo.mdFilePath && isTravellingPath(*memo.mdFilePath)) {
        paths << *memo.mdFilePath;
    }
    return paths;
}

bool MediaTransfer::hasAllMediaFiles(const Memo &memo, const QString &basePath) {
    const QStringList paths = collectMediaPaths(memo);
    // An empty list gives true, so a memo without attachments counts as complete.
    return std::all_of(paths.cbegin(), paths.cend(), [&](const QString &p) {
        return QFileInfo(locationOf(basePath, p)).isFile();
    });
}

int MediaTransfer::sendMediaFiles(SyncProtocol &protocol, const Memo &memo,
                                  const QString &basePath) {
    const QStringList paths = collectMediaPaths(memo);
    // The header carries the digest of the whole file, so a first pass hashes it. The
    // next file's pass runs while this one travels: only the first keeps the peer waiting.
    std::atomic<bool> cancelled{false};
    // Each pass gets its own copy of the location but only a reference to `cancelled`. That flag
    // is declared before `next` and so outlives the pass: the destructor of a future from
    // std::async waits for its task.
    const auto digestAt = [&](qsizetype i) {
        return std::async(std::launch::async, digestOf, locationOf(basePath, paths.at(i)),
                          std::cref(cancelled));
    };
    std::future<std::optional<FileDigest>> next;
    int sent = 0;
    try {
        // Most memos have no files; they need no megabyte for chunks.
        QByteArray buffer(paths.isEmpty() ? 0 : SyncFormat::kChunkBytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const std::optional<FileDigest> digest =
                i == 0 ? digestOf(locationOf(basePath, paths.at(i)), cancelled) : next.get();
            // Started before the file is opened, because a skipped file must still leave a valid
            // `next` for the following round. With three files, round 0 hashes file 0 on this
            // thread and starts file 1, round 1 collects file 1 and starts file 2, and round 2
            // only collects.
            if (i + 1 < paths.size()) {
                next = digestAt(i + 1);
            }
            QFile file(locationOf(basePath, paths.at(i)));
            if (!digest || !file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const int64_t chunks = chunkCountFor(digest->size);
            protocol.writeMessage(fileHeader(paths.at(i), digest->size, digest->sha256, chunks));
            // The receiver reads exactly the announced number of frames, so each one is sent even
            // if the file has shrunk or a read fails; a frame may then be empty.
            for (int64_t k = 0; k < chunks; ++k) {
                // A file that changed since it was hashed sends other bytes or short chunks;
                // the receiver's digest check then refuses it.
                const qint64 n = std::max<qint64>(0, file.read(buffer.data(), buffer.size()));
                protocol.writeChunk(static_cast<quint32>(k), QByteArrayView(buffer.constData(), n));
            }
            protocol.readMessage();  // the fileAck; the sequence goes on whatever it says
            ++sent;
        }
    } catch (...) {
        // Leaving waits for the pass in progress; a cancelled one stops at its next piece.
        cancelled = true;
        throw;
    }
    // The empty path is the end marker that stops the receiver's loop. A memo without files gets
    // one too.
    protocol.queueMessage(fileHeader(QString(), 0, QString(), 0));
    return sent;
}

void MediaTransfer::receiveMediaFiles(
    SyncProtocol &protocol, const QString &basePath,
    const std::function<void(const QString &path, const QString &tempPath)> &onFile) {
    const QString incoming = incomingDirectory(basePath);
    for (;;) {
        // The sender hashes each file before it can announce it.
        const SyncMessage header = protocol.readMessage(SyncProtocol::Wait::sender);
        if (header.type != SyncMessageType::fileHeader) {
            return;
        }
        const QString path = header.payload.value(QStringLiteral("path")).toString();
        if (path.isEmpty()) {
            return;
        }
        // A missing or non-numeric field becomes -1 and fails the check below.
        const int64_t size = header.payload.value(QStringLiteral("size")).toInteger(-1);
        const int64_t chunks = header.payload.value(QStringLiteral("chunks")).toInteger(-1);
        // Bounds what a peer can make this side write to disk for one file.
        if (size < 0 || chunks < 0 || chunks > chunkCountFor(size)) {
            throw SyncProtocolError(QStringLiteral("file header of ") + path +
                                    QStringLiteral(" announces ") + QString::number(chunks) +
                                    QStringLiteral(" chunks for ") + QString::number(size) +
                                    QStringLiteral(" bytes"));
        }
        // A file that cannot be kept is still read in full and answered with "ok" false, because
        // the sender streams its chunks without asking and the next header comes after them.
        bool keep = isSyncablePath(path) && PathService::makePrivateDirectory(incoming);
        QTemporaryFile temp(incoming + QStringLiteral("/XXXXXX.part"));
        keep = keep && temp.open();
        // Destroyed before `temp`, whose writes it makes on a thread of its own.
        IncomingFileWriter writer(keep ? &temp : nullptr);
        for (int64_t k = 0; k < chunks; ++k) {
            QByteArray chunk = writer.takeBuffer();
            protocol.readChunk(chunk);
            writer.add(std::move(chunk));
        }
        // Has to come before the flush: until finish() returns, the writer's thread may still be
        // using the file.
        const IncomingFileWriter::Outcome written = writer.finish();
        const bool ok =
            written.sha256 == header.payload.value(QStringLiteral("sha256")).toString() &&
            written.written && temp.flush();
        protocol.writeMessage({SyncMessageType::fileAck,
                               {{QStringLiteral("path"), path}, {QStringLiteral("ok"), ok}}});
        if (ok) {
            // Up to here the destructor of `temp` deletes the file, also when sending the
            // acknowledgement throws. From now on `onFile` has to take care of it.
            temp.setAutoRemove(false);
            temp.close();
            onFile(path, temp.fileName());
        }
    }
}

QString MediaTransfer::incomingDirectory(const QString &basePath) {
    return locationOf(basePath, kIncomingDir);
}

bool MediaTransfer::storeReceivedFile(const QString &basePath, const QString &path,
                                      const QString &tempFile) {
    const QString target = locationOf(basePath, path);
    // The path is tested first, so a refused one creates no directories.
    if (!isSyncablePath(path) ||
        !PathService::makePrivateDirectory(QFileInfo(target).absolutePath())) {
        QFile::remove(tempFile);
        return false;
    }
    std::error_code error;
    // rename(2) replaces an existing file atomically; QFile::rename would refuse it.
    std::filesystem::rename(tempFile.toStdString(), target.toStdString(), error);
    if (error) {
        QFile::remove(tempFile);
        return false;
    }
    return true;
}
