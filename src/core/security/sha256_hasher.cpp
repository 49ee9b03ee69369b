/*
 * Wraps one OpenSSL digest context, set up by the constructor, fed by add and closed by finishHex;
 * a failing OpenSSL call becomes a std::runtime_error.
 */
#include "core/security/sha256_hasher.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <stdexcept>

Sha256Hasher::Sha256Hasher() : m_context(EVP_MD_CTX_new()) {
    if (m_context == nullptr || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1) {
        // A constructor that throws gets no destructor call, so the context is freed here; OpenSSL
        // accepts null.
        EVP_MD_CTX_free(m_context);
        throw std::runtime_error("SHA-256 unavailable");
    }
}

Sha256Hasher::~Sha256Hasher() {
    EVP_MD_CTX_free(m_context);
}

void Sha256Hasher::add(QByteArrayView bytes) {
    if (!bytes.isEmpty() &&
        EVP_DigestUpdate(m_context, bytes.data(), static_cast<size_t>(bytes.size())) != 1) {
        throw std::runtime_error("SHA-256 update failed");
    }
}

QString Sha256Hasher::finishHex() {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(digest.data()), &length) !=
        1) {
        throw std::runtime_error("SHA-256 final failed");
    }
    // The buffer has room for the largest digest; SHA-256 fills 32 bytes, which become 64 digits.
    digest.truncate(static_cast<qsizetype>(length));
    return QString::fromLatin1(digest.toHex());
}

QString Sha256Hasher::hex(QByteArrayView bytes) {
    Sha256Hasher hasher;
    hasher.add(bytes);
    return hasher.finishHex();
}
