#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of a box file for one parse, mapped read-only rather than copied, so that
// the parser can hand back what it has read: a large box then never has its whole file
// resident beside the values decoded from it. Where the file cannot be mapped, it is
// read into memory instead. The file must not shrink while the map is alive; the box's
// lock keeps other writers away.
class BoxFileMap {
public:
    // Throws BoxError when the file cannot be read.
    BoxFileMap(int fd, const QString &path);
    ~BoxFileMap();
    BoxFileMap(const BoxFileMap &) = delete;
    BoxFileMap &operator=(const BoxFileMap &) = delete;

    QByteArrayView bytes() const { return m_bytes; }
    // Drops the resident pages that lie wholly within [from, to). The bytes stay
    // readable: a later read of them faults them in from the file again. Safe to call
    // from several threads at once.
    void release(qint64 from, qint64 to) const;

private:
    void *m_mapping = nullptr;
    qsizetype m_mappedSize = 0;
    QByteArray m_copy;  // when the file could not be mapped
    QByteArrayView m_bytes;
};
