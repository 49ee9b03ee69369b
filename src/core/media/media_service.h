#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FileDialogs;
class PathService;

// Relative paths of imported attachments by kind, each in the order the files came.
struct ImportResult {
    QStringList audios;
    QStringList files;
    QStringList images;
    QStringList videos;

    bool isEmpty() const {
        return audios.isEmpty() && files.isEmpty() && images.isEmpty() && videos.isEmpty();
    }
    bool operator==(const ImportResult &) const = default;
};

// Space used by one attachment directory.
struct StorageUsage {
    enum class Kind { image, video, audio, thumbnail };
    Kind kind;
    qint64 bytes = 0;
};

// Brings files into the attachment tree and answers small questions about files.
// Imports never report errors: a failure gives an empty result.
class MediaService {
public:
    enum class AttachmentKind { image, video, audio, file };
    enum class FileIcon { pdf, textDocument, table, slideShow, article, archive, generic };

    // Copies each existing regular file (directories and missing paths are skipped) into
    // its kind's directory of the tree `into` under a new stored name.
    static QFuture<ImportResult> importExternalFiles(const PathService &into,
                                                     const QStringList &paths);
    // Opens the file picker for any number of files of any type and imports them.
    static QFuture<ImportResult> pickAnyFiles(const PathService &into, FileDialogs &dialogs);
    // Stores image bytes in "memo_images", by default as "<ms>_clipboard_image.png".
    static QFuture<std::optional<QString>> saveImageBytes(
        const PathService &into, const QByteArray &bytes,
        const std::optional<QString> &originalName = std::nullopt);

    static AttachmentKind kindOf(const QString &fileName);
    static QString directoryOf(AttachmentKind kind);
    // The extension with its dot, lower-cased; "" when there is none.
    static QString getFileExtension(const QString &path);
    static FileIcon getFileIcon(const QString &extension);
    static bool isTextFile(const QString &extension);
    static QString formatFileSize(qint64 bytes);
    // Playing times as "mm:ss": minutes within the hour and seconds, hours not shown.
    static QString formatDuration(qint64 milliseconds);
    // The name a user sees: the stored name without its leading import time stamp.
    static QString displayName(const QString &path);

    // Sizes of the image, video, audio and thumbnail directories, measured off the
    // user-interface thread.
    static QFuture<QList<StorageUsage>> measureStorage(const PathService &tree);
};
