#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The files a document's images are read from. Only a relative reference to a file inside
// the document's folder is read: remote addresses, absolute paths and paths leading out of
// the folder are never opened, so opening a document cannot fetch or reveal anything else.
class MarkdownImageFile {
public:
    static constexpr qint64 kMaxBytes = qint64(32) << 20;  // 32 MiB, larger files are not read

    // The absolute path `url` names inside `documentFolder`; none when it names no file
    // there (remote, absolute, outside the folder, or no folder).
    static std::optional<QString> localPath(const QString &documentFolder, const QString &url);
    // The file's bytes; none when it is missing, unreadable or larger than kMaxBytes.
    // Blocks on the file: call it off the user-interface thread.
    static std::optional<QByteArray> read(const QString &path);
};
