/*
 * Copies key bytes in, encodes them as Base64 and wipes them at the end.
 */
#include "core/security/secret_key.h"

#include <openssl/crypto.h>

#include <cstring>

SecretKey::~SecretKey() {
    // A plain memset here could be optimized away as a dead store.
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
}

std::optional<SecretKey> SecretKey::fromBytes(const QByteArray &bytes) {
    if (bytes.size() != kSize) {
        return std::nullopt;
    }
    SecretKey key;
    std::memcpy(key.m_bytes.data(), bytes.constData(), kSize);
    return key;
}

QByteArray SecretKey::toBase64() const {
    // Wraps the bytes without copying, so no unwiped raw copy arises.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(m_bytes.data()), kSize)
        .toBase64();
}
