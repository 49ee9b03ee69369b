/*
 * Holds a box's lock as an open descriptor with flock() on it, from acquire() until release() or
 * destruction. The members are set only when every step has succeeded, so a failed acquire()
 * leaves nothing for release() to undo.
 */
#include "core/box/box_lock_file.h"

#include "core/box/box_error.h"
#include "core/box/box_files.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

BoxLockFile::~BoxLockFile() {
    release();
}

void BoxLockFile::acquire(const QString &path, const QString &boxName) {
    const int fd = BoxFiles::createPrivate(path, O_RDWR);
    if (fd < 0) {
        throw BoxError(QStringLiteral("Cannot create the lock file of box \"%1\": %2")
                           .arg(boxName, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because close() may overwrite errno before the message is built.
        const int err = errno;
        ::close(fd);
        // With LOCK_NB this is the error for a lock held elsewhere; the rest are real failures.
        if (err == EWOULDBLOCK) {
            throw BoxError(QStringLiteral("Box \"%1\" is locked by another process.").arg(boxName));
        }
        throw BoxError(QStringLiteral("Cannot lock box \"%1\": %2")
                           .arg(boxName, QString::fromLocal8Bit(std::strerror(err))));
    }
    // Emptied only once held, so a file another process still locks is never touched.
    if (::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        throw BoxError(QStringLiteral("Cannot empty the lock file of box \"%1\": %2")
                           .arg(boxName, QString::fromLocal8Bit(std::strerror(err))));
    }
    m_path = path;
    m_fd = fd;
}

void BoxLockFile::release() {
    // Lets the destructor run after an explicit release().
    if (m_fd < 0) {
        return;
    }
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}
