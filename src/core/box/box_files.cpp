/*
 * Wraps the POSIX calls for opening, reading, writing and renaming files so that interrupted and
 * partial transfers are carried on to the end. Most failures are thrown as BoxError, while
 * createPrivate() and writeAllAt() hand the error number back, leaving the caller to close its
 * descriptors and word the message. For a durable swap, a caller syncs the new file first and then
 * calls replace(), which renames it and syncs the directory.
 */
#include "core/box/box_files.h"

#include "core/box/box_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

QString BoxFiles::errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

int BoxFiles::openReadWrite(const QString &path, bool create) {
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    // Only a missing file is created; on another error, such as denied access, errno goes
    // unchanged into the message below.
    if (fd < 0 && errno == ENOENT && create) {
        fd = createPrivate(path, O_RDWR);
        if (fd >= 0) {
            // Syncing a file's contents need not save its name; without this a crash could lose
            // the new entry.
            syncDirectory(QFileInfo(path).absolutePath());
        }
    }
    if (fd < 0) {
        throw BoxError(QStringLiteral("Cannot open %1: %2").arg(path, errnoText(errno)));
    }
    return fd;
}

// Without O_EXCL an existing file is opened too, and its mode is set to 0600 as well.
int BoxFiles::createPrivate(const QString &path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CREAT | O_CLOEXEC,
                          static_cast<mode_t>(kFileMode));
    // The umask can only take bits away; this puts back the owner's.
    if (fd >= 0 && ::fchmod(fd, kFileMode) != 0) {
        // close() may overwrite errno, which the caller reads after the -1.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

bool BoxFiles::ensurePrivateDirectory(const QString &directory) {
    const QByteArray native = QFile::encodeName(directory);
    struct stat st {};
    const bool existed = ::stat(native.constData(), &st) == 0;
    if (!existed && !QDir().mkpath(directory)) {
        throw BoxError(QStringLiteral("Cannot create the box directory %1.").arg(directory));
    }
    // Tests the group and other bits: 0755 leaves 055 and counts as wider, 0700 leaves 0.
    const bool wider = existed && (st.st_mode & 077) != 0;
    if ((!existed || wider) && ::chmod(native.constData(), kDirectoryMode) != 0) {
        throw BoxError(QStringLiteral("Cannot restrict the box directory %1: %2")
                           .arg(directory, errnoText(errno)));
    }
    return wider;
}

QByteArray BoxFiles::readAll(int fd, const QString &path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw BoxError(QStringLiteral("Cannot read %1: %2").arg(path, errnoText(errno)));
    }
    QByteArray data(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::pread(fd, data.data() + done, static_cast<size_t>(data.size() - done), done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw BoxError(QStringLiteral("Cannot read %1: %2").arg(path, errnoText(errno)));
        }
        // The file became shorter after fstat(); the unfilled rest of the buffer is cut off.
        if (n == 0) {
            data.truncate(done);
            break;
        }
        done += n;
    }
    return data;
}

int BoxFiles::writeAllAt(int fd, const char *data, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd, data + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A result of 0 sets no errno, so EIO stands in; returning 0 would read as success.
            return n < 0 ? errno : EIO;
        }
        done += n;
    }
    return 0;
}

void BoxFiles::syncDirectory(const QString &directory) {
    const int fd =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw BoxError(
            QStringLiteral("Cannot open directory %1: %2").arg(directory, errnoText(errno)));
    }
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) {
        throw BoxError(
            QStringLiteral("Cannot sync directory %1: %2").arg(directory, errnoText(err)));
    }
}

void BoxFiles::replace(const QString &from, const QString &to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        throw BoxError(
            QStringLiteral("Cannot move %1 onto %2: %3").arg(from, to, errnoText(errno)));
    }
    syncDirectory(QFileInfo(to).absolutePath());
}
