#include "core/security/crypto.h"

#include "core/security/crypto_error.h"
#include "core/security/security_format.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Fetched once: an implicit fetch on every call costs more than sealing a short span.
const EVP_CIPHER *aes256Gcm() {
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (cipher == nullptr) {
        throw std::runtime_error("AES-256-GCM is not available");
    }
    return cipher;
}

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        throw std::runtime_error("cannot allocate a cipher context");
    }
    return context;
}

const unsigned char *bytes(const QByteArray &array) {
    return reinterpret_cast<const unsigned char *>(array.constData());
}
unsigned char *bytes(QByteArray &array) {
    return reinterpret_cast<unsigned char *>(array.data());
}

void requireNonce(const QByteArray &nonce) {
    if (nonce.size() != SecurityFormat::kNonceBytes) {
        throw CryptoError(QStringLiteral("Invalid nonce length"));
    }
}

QByteArray decodeBase64(QStringView text) {
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw CryptoError(QStringLiteral("Invalid Base64 in segment"));
    }
    return *decoded;
}

}  // namespace

QByteArray Crypto::randomBytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(bytes(out), count) != 1) {
        throw std::runtime_error("the secure random generator failed");
    }
    return out;
}

QByteArray Crypto::sha256(const QByteArray &data) {
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), bytes(digest), &length,
                   EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

SecretKey Crypto::deriveKey(const QString &password, const QByteArray &salt, int iterations) {
    QByteArray utf8 = password.toUtf8();
    SecretKey key;
    const int ok = PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()), bytes(salt),
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                     SecretKey::kSize, key.data());
    OPENSSL_cleanse(utf8.data(), static_cast<size_t>(utf8.size()));
    if (ok != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return key;
}

QString Crypto::verifier(const SecretKey &key) {
    const QByteArray raw =
        QByteArray::fromRawData(reinterpret_cast<const char *>(key.data()), SecretKey::kSize);
    return QString::fromLatin1(sha256(raw).toBase64());
}

QByteArray Crypto::seal(const SecretKey &key, const QByteArray &nonce,
                        const QByteArray &plaintext) {
    requireNonce(nonce);
    const CipherContext context = newContext();
    QByteArray out(plaintext.size() + SecurityFormat::kTagBytes, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptInit_ex2(context.get(), aes256Gcm(), key.data(), bytes(nonce), nullptr) != 1 ||
        EVP_EncryptUpdate(context.get(), bytes(out), &written, bytes(plaintext),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), bytes(out) + written, &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, SecurityFormat::kTagBytes,
                            bytes(out) + written + finalWritten) != 1) {
        throw std::runtime_error("AES-GCM encryption failed");
    }
    return out;
}

QByteArray Crypto::open(const SecretKey &key, const QByteArray &nonce, const QByteArray &sealed) {
    requireNonce(nonce);
    const qsizetype cipherLength = sealed.size() - SecurityFormat::kTagBytes;
    if (cipherLength < 0) {
        throw CryptoError(QStringLiteral("Segment too short for its tag"));
    }
    const CipherContext context = newContext();
    QByteArray tag = sealed.right(SecurityFormat::kTagBytes);
    QByteArray out(cipherLength, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptInit_ex2(context.get(), aes256Gcm(), key.data(), bytes(nonce), nullptr) != 1 ||
        EVP_DecryptUpdate(context.get(), bytes(out), &written, bytes(sealed),
                          static_cast<int>(cipherLength)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, SecurityFormat::kTagBytes,
                            bytes(tag)) != 1) {
        throw std::runtime_error("AES-GCM decryption failed");
    }
    if (EVP_DecryptFinal_ex(context.get(), bytes(out) + written, &finalWritten) != 1) {
        throw CryptoError(QStringLiteral("Authentication of the segment failed"));
    }
    return out;
}

QString Crypto::encryptSegment(const SecretKey &key, const QString &plainText) {
    const QByteArray nonce = randomBytes(SecurityFormat::kNonceBytes);
    const QByteArray sealed = seal(key, nonce, plainText.toUtf8());
    return QString::fromLatin1(nonce.toBase64()) + SecurityFormat::kSegmentSeparator +
           QString::fromLatin1(sealed.toBase64());
}

QString Crypto::decryptSegment(const SecretKey &key, const QString &segment) {
    const QList<QStringView> pieces = QStringView(segment).split(SecurityFormat::kSegmentSeparator);
    if (pieces.size() != 2) {
        throw CryptoError(SecurityFormat::kInvalidFormatMessage);
    }
    return QString::fromUtf8(open(key, decodeBase64(pieces[0]), decodeBase64(pieces[1])));
}
