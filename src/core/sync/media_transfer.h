#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SyncProtocol;
struct Memo;

// Attachment files travelling with their memos: after every memoData message the sender
// streams the memo's files as a media sequence (fileHeader, its chunk frames, the
// receiver's fileAck; then an end-marker header) and the receiver keeps each file whose
// SHA-256 matches. Files are never held whole in memory: the sender hashes in one pass
// (the next file's while this one travels) and sends in a second, one chunk at a time;
// the receiver hashes and writes chunks to a temporary file inside the base directory
// while it reads the next ones, and the main side moves a verified file into place with
// an atomic rename. Runs on sync workers except storeReceivedFile.
class MediaTransfer {
public:
    // The attachment directories below the base path; a received file is written only
    // inside one of them.
    static const QStringList &attachmentDirectories();
    // Relative, without "." or ".." segments, and inside an attachment directory.
    static bool isSyncablePath(const QString &path);

    // The memo's attachment paths, in the order "imagePaths", "videoPaths",
    // "audioPaths", "filePaths", then "mdFilePath" when not empty; thumbnails (which each
    // side makes itself) and absolute or ".." paths are left out.
    static QStringList collectMediaPaths(const Memo &memo);
    // True when every path of the media list names an existing file below `basePath`.
    static bool hasAllMediaFiles(const Memo &memo, const QString &basePath);

    // Sends the memo's media sequence; files missing (or unreadable) here are skipped.
    // The end marker is queued (SyncProtocol::queueMessage), so the memos of a run
    // without files share writes. Returns the number of files sent. SyncProtocolError
    // ends the exchange.
    static int sendMediaFiles(SyncProtocol &protocol, const Memo &memo, const QString &basePath);

    // Receives one media sequence. Each file whose digest matches and whose path is
    // syncable is written to a temporary file in incomingDirectory(basePath) and handed
    // to `onFile` (the announced path, the temporary file), which then owns the file;
    // other files are acknowledged with "ok" false and dropped. A header that announces
    // more chunk frames than its size needs raises SyncProtocolError.
    static void receiveMediaFiles(
        SyncProtocol &protocol, const QString &basePath,
        const std::function<void(const QString &path, const QString &tempPath)> &onFile);

    // Where receivers put temporary files: inside the base directory, so that the final
    // rename stays on one file system.
    static QString incomingDirectory(const QString &basePath);
    // Main side: moves `tempFile` to `basePath`/`path`, creating parent directories and
    // atomically replacing an existing file. False, with the temporary file removed,
    // when the path is not an attachment path or the move fails.
    static bool storeReceivedFile(const QString &basePath, const QString &path,
                                  const QString &tempFile);
};
