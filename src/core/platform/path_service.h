#pragma once

#include <QString>

class QFileDevice;

// The root of the attachment tree (the journal's data directory) and the conversion
// between the relative paths stored in memos and absolute paths on disk. The journal
// holds the one for its directory; a path service without a base path resolves nothing.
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

    PathService() = default;
    explicit PathService(const QString &basePath);

    const QString &basePath() const { return m_base; }

    // A path starting with "/" is taken as it is, any other is joined to the base path;
    // the normalised result must be the base path or lie below it, else PathError
    // "Path escapes app directory: " + path.
    QString toAbsolute(const QString &path) const;
    // Strips the base path from a path below it; any other path comes back as given.
    QString toRelative(const QString &path) const;

    // Everything under the base path is the user's alone, whatever the umask. Creates
    // `directory` with its missing parents and makes it 0700; false on failure.
    static bool makePrivateDirectory(const QString &directory);
    // Makes a file 0600; false on failure.
    static bool makePrivate(QFileDevice &file);

private:
    QString m_base;
};
