#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

// Incremental SHA-256 over OpenSSL (which uses the processor's SHA extensions where
// present, several times faster than a portable implementation), for data too large
// to hold at once. Not thread-safe; one hasher per stream.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher &) = delete;
    Sha256Hasher &operator=(const Sha256Hasher &) = delete;

    void add(QByteArrayView bytes);
    // The digest of everything added, as 64 lowercase hexadecimal digits. Ends the
    // hasher: nothing may be added afterwards.
    QString finishHex();

    static QString hex(QByteArrayView bytes);

private:
    evp_md_ctx_st *m_context;
};
