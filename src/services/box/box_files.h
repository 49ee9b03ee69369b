#pragma once

#include <QByteArray>
#include <QString>

// The POSIX file operations the box store needs for durability, with errors turned
// into BoxError. Paths are local file paths.
class BoxFiles {
public:
    static QString errnoText(int err);
    // Opens for reading and writing; creates the file (and syncs its directory) when
    // `create` is set and it is missing.
    static int openReadWrite(const QString &path, bool create);
    static QByteArray readAll(int fd, const QString &path);
    // Writes all of `data` at `offset`; returns the errno of a failure, or 0.
    static int writeAllAt(int fd, const char *data, qint64 size, qint64 offset);
    // Makes a rename or a new file in `directory` durable.
    static void syncDirectory(const QString &directory);
    // rename(2), then syncDirectory() of the target's directory.
    static void replace(const QString &from, const QString &to);
};
