#pragma once

#include <QByteArray>
#include <QString>

// The POSIX file operations the box store needs for durability, with errors turned
// into BoxError. Paths are local file paths.
//
// The journal is its user's alone, whatever the process umask: every file the store
// creates is 0600 and its directory 0700.
class BoxFiles {
public:
    static constexpr unsigned kFileMode = 0600;
    static constexpr unsigned kDirectoryMode = 0700;

    static QString errnoText(int err);
    // Opens for reading and writing; creates the file (0600, and syncs its directory)
    // when `create` is set and it is missing.
    static int openReadWrite(const QString &path, bool create);
    // open(2) with O_CREAT, the new file made 0600; returns the descriptor or -1 (errno).
    static int createPrivate(const QString &path, int flags);
    // Creates `directory` (with its parents) as 0700, or narrows an existing one to 0700;
    // returns whether an existing one was narrowed. Throws BoxError.
    static bool ensurePrivateDirectory(const QString &directory);
    static QByteArray readAll(int fd, const QString &path);
    // Writes all of `data` at `offset`; returns the errno of a failure, or 0.
    static int writeAllAt(int fd, const char *data, qint64 size, qint64 offset);
    // Makes a rename or a new file in `directory` durable.
    static void syncDirectory(const QString &directory);
    // rename(2), then syncDirectory() of the target's directory.
    static void replace(const QString &from, const QString &to);
};
