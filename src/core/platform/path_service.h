#pragma once

#include <QString>

class QFileDevice;

// The root of the attachment tree (the application documents directory) and the
// conversion between the relative paths stored in memos and absolute paths on disk.
class PathService {
public:
    // Attachment directories under the base path.
    static inline const QString kImagesDir = QStringLiteral("memo_images");
    static inline const QString kVideosDir = QStringLiteral("videos");
    static inline const QString kAudiosDir = QStringLiteral("audios");
    static inline const QString kFilesDir = QStringLiteral("files");
    static inline const QString kMarkdownDir = QStringLiteral("md_files");
    static inline const QString kThumbnailsDir = QStringLiteral("thumbnails");
    static inline const QString kTailscaleStateDir = QStringLiteral("tailscale_state");

    static void init(const QString &basePath);
    static const QString &basePath();

    // A path starting with "/" is taken as it is, any other is joined to the base path;
    // the normalised result must be the base path or lie below it, else PathError
    // "Path escapes app directory: " + path.
    static QString toAbsolute(const QString &path);
    // Strips the base path from a path below it; any other path comes back as given.
    static QString toRelative(const QString &path);

    // Everything under the base path is the user's alone, whatever the umask. Creates
    // `directory` with its missing parents and makes it 0700; false on failure.
    static bool makePrivateDirectory(const QString &directory);
    // Makes a file 0600; false on failure.
    static bool makePrivate(QFileDevice &file);
};
