#pragma once

#include "core/security/secret_key.h"

#include <QByteArray>
#include <QString>

// The primitives of password data and encrypted segments, over OpenSSL's libcrypto.
// Thread-safe: key derivation runs on worker threads while segments are opened on
// the user-interface thread. Failures of the library itself (no entropy, allocation)
// raise std::runtime_error; segments that cannot be opened raise CryptoError.
class Crypto {
public:
    // Bytes from the operating system's secure generator.
    static QByteArray randomBytes(int count);
    static QByteArray sha256(const QByteArray &data);

    // PBKDF2-HMAC-SHA-256 of the UTF-8 password; the UTF-8 copy is wiped afterwards.
    static SecretKey deriveKey(const QString &password, const QByteArray &salt, int iterations);
    // Base64(SHA-256(key)): the stored "passwordHash".
    static QString verifier(const SecretKey &key);

    // AES-256-GCM without associated data; the result is the ciphertext followed by
    // the tag. `nonce` must hold SecurityFormat::kNonceBytes bytes.
    static QByteArray seal(const SecretKey &key, const QByteArray &nonce,
                           const QByteArray &plaintext);
    // The inverse of seal; CryptoError when the tag does not verify.
    static QByteArray open(const SecretKey &key, const QByteArray &nonce, const QByteArray &sealed);

    // A segment of the stored form (security_format.h) under a fresh nonce.
    static QString encryptSegment(const SecretKey &key, const QString &plainText);
    // CryptoError with SecurityFormat::kInvalidFormatMessage when the segment is not
    // exactly two pieces joined by ':'; CryptoError when it does not open. Malformed
    // UTF-8 in the plaintext is replaced, not refused.
    static QString decryptSegment(const SecretKey &key, const QString &segment);

    // Drops the keys that threads keep ready for sealing and opening; each thread wipes
    // its copy at its next use. Called when the working key is let go.
    static void forgetKeys();
};
