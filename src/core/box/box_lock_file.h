#pragma once

#include <QString>

// The exclusive OS lock that keeps a second process from opening a box. The lock is
// released by the kernel when the process ends, even if the file stays behind.
class BoxLockFile {
public:
    BoxLockFile() = default;
    ~BoxLockFile();
    BoxLockFile(const BoxLockFile &) = delete;
    BoxLockFile &operator=(const BoxLockFile &) = delete;

    // Creates (or empties) the file and locks it without waiting. Throws BoxError when
    // another process holds the lock or the file cannot be created.
    void acquire(const QString &path, const QString &boxName);
    // Deletes the file, then drops the lock.
    void release();

private:
    QString m_path;
    int m_fd = -1;
};
