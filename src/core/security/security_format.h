#pragma once

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLatin1Char>
#include <QString>

// The stored form of password data and encrypted segments. Other installations read
// what this one writes (through sync), so every value here is part of the format.
//
// Key derivation: PBKDF2-HMAC-SHA-256 over the UTF-8 password and the salt.
// Verifier ("passwordHash"): Base64(SHA-256(derived key)); it verifies the key, not
// the password text.
// Segment: Base64(nonce) ":" Base64(ciphertext || tag), AES-256-GCM under the derived
// key, no associated data, plaintext = UTF-8 of the secured text.
// Base64 is the standard alphabet with padding everywhere.
namespace SecurityFormat {

inline constexpr int kKeyBytes = 32;    // AES-256 key, PBKDF2 output
inline constexpr int kSaltBytes = 32;   // 44 Base64 characters
inline constexpr int kNonceBytes = 12;  // 16 Base64 characters
inline constexpr int kTagBytes = 16;    // 128-bit GCM tag, after the ciphertext
inline constexpr int kPbkdf2Iterations = 600'000;

inline constexpr QLatin1Char kSegmentSeparator{':'};

// The credential-store entry holding Base64 of the derived key, as installations
// kept it before entries were per data directory. Only read, for those installations.
inline const QString kCredentialKey = QStringLiteral("tarno_aes_key");

// Entries of the installation whose boxes live in `directory`: each data directory has
// its own, so that opening one cannot replace the key of another. The suffix is the
// hex SHA-256 of the directory's canonical path, cut to 128 bits.
inline QString credentialEntry(const QString &name, const QString &directory) {
    const QFileInfo info(directory);
    const QString path =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return name + u'@' + QString::fromLatin1(digest.left(16).toHex());
}
// Base64 of the key in force.
inline QString keyEntry(const QString &directory) {
    return credentialEntry(kCredentialKey, directory);
}
// Base64 of each retired key, one a line: keys no longer in force that may still open
// segments (see "retiredPasswords" in the settings).
inline QString retiredKeysEntry(const QString &directory) {
    return credentialEntry(QStringLiteral("tarno_retired_keys"), directory);
}

// Error text of a segment that is not two pieces joined by the separator.
inline const QString kInvalidFormatMessage = QStringLiteral("Invalid encrypted format");

}  // namespace SecurityFormat
