/*
 * Gives one view of a file's bytes, backed by a private read-only mapping or, failing that, by an
 * owned copy. Only a mapping needs unmapping or has pages to drop, so a null m_mapping marks the
 * other cases.
 */
#include "core/box/box_file_map.h"

#include "core/box/box_error.h"
#include "core/box/box_files.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

BoxFileMap::BoxFileMap(int fd, const QString &path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw BoxError(QStringLiteral("Cannot read %1: %2").arg(path, BoxFiles::errnoText(errno)));
    }
    // mmap rejects a length of zero, so an empty file keeps an empty view.
    if (st.st_size == 0) {
        return;
    }
    void *mapping = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) {
        m_copy = BoxFiles::readAll(fd, path);
        m_bytes = m_copy;
        return;
    }
    m_mapping = mapping;
    m_mappedSize = static_cast<qsizetype>(st.st_size);
    m_bytes = QByteArrayView(static_cast<const char *>(mapping), m_mappedSize);
}

BoxFileMap::~BoxFileMap() {
    if (m_mapping != nullptr) {
        ::munmap(m_mapping, static_cast<size_t>(m_mappedSize));
    }
}

void BoxFileMap::release(qint64 from, qint64 to) const {
    if (m_mapping == nullptr) {
        return;
    }
    static const qint64 page = ::sysconf(_SC_PAGESIZE);
    // Rounds inward to whole pages: with 4096-byte pages, 5000 to 13000 drops only 8192 to 12288,
    // sparing pages shared with neighbouring ranges.
    const qint64 first = (std::max<qint64>(from, 0) + page - 1) / page * page;
    const qint64 end = std::min<qint64>(to, m_mappedSize) / page * page;
    if (end > first) {
        // The mapping is private and never written, so its pages are the file's own:
        // dropping them loses nothing.
        ::madvise(static_cast<char *>(m_mapping) + first, static_cast<size_t>(end - first),
                  MADV_DONTNEED);
    }
}
