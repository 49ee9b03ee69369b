/*
 * Turns text into sealed segments and back with AES-256-GCM, and derives and fingerprints the keys
 * used for it. Encrypting takes a nonce from the calling thread's pool, seals the UTF-8 text and
 * joins nonce and sealed bytes as two Base64 pieces; decrypting splits, decodes and opens them in
 * reverse. Cipher contexts and nonce pools are thread-local, so threads share only the fetched
 * cipher and two atomic counters, one raised to drop cached keys and one raised after a fork. A
 * CryptoError means the input was refused, a std::runtime_error that the library failed.
 */
#include "core/security/crypto.h"

#include "core/security/crypto_error.h"
#include "core/security/security_format.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Fetched once: an implicit fetch on every call costs more than sealing a short span.
const EVP_CIPHER *aes256Gcm() {
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    // The static is initialised once, so a failed fetch stays null and every later call throws as
    // well. The fetched cipher is kept for the life of the process.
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
// data() detaches a shared array before handing out a writable pointer; the const overload uses
// constData() and never copies.
unsigned char *bytes(QByteArray &array) {
    return reinterpret_cast<unsigned char *>(array.data());
}

// Bumped by Crypto::forgetKeys: every thread drops its keyed contexts at its next use.
std::atomic<unsigned> g_keyEpoch{0};

// A cipher context per thread and direction, keyed once and then given only a new
// nonce for each segment under the same key: the key schedule costs more than sealing
// a short span. It holds a copy of the key, wiped when it is replaced or forgotten
// and when the thread ends.
class KeyedContext {
public:
    // 1 encrypts and 0 decrypts. If newContext throws, the thread_local holding this object stays
    // uninitialised, and the thread's next call tries again.
    explicit KeyedContext(int encrypting) : m_context(newContext()), m_encrypting(encrypting) {}
    KeyedContext(const KeyedContext &) = delete;
    KeyedContext &operator=(const KeyedContext &) = delete;
    ~KeyedContext() { forget(); }

    EVP_CIPHER_CTX *begin(const SecretKey &key, const unsigned char *nonce) {
        // Read once, before the key is compared, and stored below as read. If forgetKeys runs in
        // the middle of this call, m_epoch keeps the older number and the next begin sets the key
        // again.
        const unsigned epoch = g_keyEpoch.load(std::memory_order_acquire);
        const bool same = m_keyed && m_epoch == epoch &&
                          CRYPTO_memcmp(m_key.data(), key.data(), m_key.size()) == 0;
        // A null cipher and key tell OpenSSL to keep the key schedule and take only the nonce. No
        // IV length is ever set, so the nonce must have the GCM default of 12 bytes, which
        // requireNonce has to ensure before this call.
        const int ok = same ? EVP_CipherInit_ex2(m_context.get(), nullptr, nullptr, nonce,
                                                 m_encrypting, nullptr)
                            : EVP_CipherInit_ex2(m_context.get(), aes256Gcm(), key.data(), nonce,
                                                 m_encrypting, nullptr);
        if (ok != 1) {
            forget();
            throw std::runtime_error("AES-GCM set-up failed");
        }
        // The copy is updated only after the set-up succeeded, so whenever m_keyed is true, m_key
        // is the key the context really holds.
        if (!same) {
            std::copy(key.data(), key.data() + m_key.size(), m_key.begin());
            m_keyed = true;
            m_epoch = epoch;
        }
        return m_context.get();
    }

    void forget() {
        // OPENSSL_cleanse is not optimised away as a plain memset could be. The reset below also
        // drops the cipher, so m_keyed must be false for the next begin to pass cipher and key
        // again.
        OPENSSL_cleanse(m_key.data(), m_key.size());
        m_keyed = false;
        EVP_CIPHER_CTX_reset(m_context.get());
    }

private:
    CipherContext m_context;
    int m_encrypting;
    std::array<std::uint8_t, SecretKey::kSize> m_key{};
    bool m_keyed = false;
    unsigned m_epoch = 0;
};

void requireNonce(const QByteArray &nonce) {
    if (nonce.size() != SecurityFormat::kNonceBytes) {
        throw CryptoError(QStringLiteral("Invalid nonce length"));
    }
}

// Bumped in a forked child, so that parent and child never hand out the same pooled
// nonce.
std::atomic<unsigned> g_forkGeneration{0};

// Nonces come from a pool per thread, refilled a few kilobytes at a time: every
// RAND_bytes call checks for a fork with a system call, which costs several times
// more than sealing a short span. A pool is never shared, so no nonce is handed out
// twice.
class NoncePool {
public:
    NoncePool() {
        // The static makes the registration happen once per process, however many threads build a
        // pool. The handler is the third argument, so it runs in the child alone.
        static const int registered =
            pthread_atfork(nullptr, nullptr, [] { g_forkGeneration.fetch_add(1); });
        Q_UNUSED(registered);
    }

    QByteArray next() {
        const unsigned generation = g_forkGeneration.load(std::memory_order_relaxed);
        // One fill serves 341 nonces and the 342nd call refills. In a forked child the copied pool
        // still carries the parent's generation, so the first call there refills even if nonces
        // are left.
        if (m_used + SecurityFormat::kNonceBytes > m_bytes.size() || generation != m_generation) {
            // On failure m_used and m_generation stay as they were, so the next call tries to
            // refill again instead of handing out stale bytes.
            if (RAND_bytes(m_bytes.data(), static_cast<int>(m_bytes.size())) != 1) {
                throw std::runtime_error("the secure random generator failed");
            }
            m_used = 0;
            m_generation = generation;
        }
        const QByteArray nonce(reinterpret_cast<const char *>(m_bytes.data() + m_used),
                               SecurityFormat::kNonceBytes);
        m_used += SecurityFormat::kNonceBytes;
        return nonce;
    }

private:
    std::array<unsigned char, 341 * SecurityFormat::kNonceBytes> m_bytes{};
    // Starts as used up, so the first next() fills the pool before any of the zero bytes can be
    // handed out.
    std::size_t m_used = m_bytes.size();
    unsigned m_generation = 0;
};

QByteArray freshNonce() {
    thread_local NoncePool pool;
    return pool.next();
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard Base64 with padding, written straight into `out`: Qt's encoder and the
// conversions around it cost more than sealing a short span.
void appendBase64(QString &out, const QByteArray &data) {
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    // The text goes into the last characters of `out`, which the caller must already have resized
    // by base64Length(data.size()); nothing is grown here.
    QChar *to = out.data() + out.size() - (size + 2) / 3 * 4;
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes form 24 bits, read as four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5 and 46, written as "TWFu".
        const unsigned quad = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *to++ = QLatin1Char(kBase64Alphabet[quad >> 18 & 63]);
        *to++ = QLatin1Char(kBase64Alphabet[quad >> 12 & 63]);
        *to++ = QLatin1Char(kBase64Alphabet[quad >> 6 & 63]);
        *to++ = QLatin1Char(kBase64Alphabet[quad & 63]);
    }
    // One or two bytes are left over, and the missing ones count as zero bits: "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    if (i < size) {
        const bool two = i + 1 < size;
        const unsigned quad = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
        *to++ = QLatin1Char(kBase64Alphabet[quad >> 18 & 63]);
        *to++ = QLatin1Char(kBase64Alphabet[quad >> 12 & 63]);
        *to++ = two ? QLatin1Char(kBase64Alphabet[quad >> 6 & 63]) : QLatin1Char('=');
        *to++ = QLatin1Char('=');
    }
}

// Rounds up to whole quads: 3 bytes take 4 characters, 4 bytes take 8.
qsizetype base64Length(qsizetype bytes) {
    return (bytes + 2) / 3 * 4;
}

// Value of each ASCII character in the alphabet, -1 for the others; a table because
// branching on random characters mispredicts on nearly every one.
constexpr std::array<std::int8_t, 128> kBase64Values = [] {
    std::array<std::int8_t, 128> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<std::size_t>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return values;
}();

int base64Value(char16_t c) {
    return c < kBase64Values.size() ? kBase64Values[c] : -1;
}

// Canonical Base64 (whole quads, padding only at the end) in one pass; anything else
// goes to Qt's decoder, which keeps deciding what is accepted.
std::optional<QByteArray> decodeCanonicalBase64(QStringView text) {
    if (text.isEmpty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    // For "QUI=" the padding is 1, so `out` gets 1 * 3 - 1 = 2 bytes. The three used characters
    // give 16, 20 and 8, the padding counts as 0, and the quad 0x414200 yields "AB".
    const int padding = text.endsWith(u"==") ? 2 : text.endsWith(u'=') ? 1 : 0;
    QByteArray out(text.size() / 4 * 3 - padding, Qt::Uninitialized);
    char *to = out.data();
    const qsizetype quads = text.size() / 4;
    for (qsizetype q = 0; q < quads; ++q) {
        const bool last = q + 1 == quads;
        const int used = last ? 4 - padding : 4;
        unsigned quad = 0;
        for (int k = 0; k < 4; ++k) {
            // Only the padding found at the end is skipped. A '=' anywhere else has the value -1
            // and sends the whole text to Qt's decoder.
            const int value = k < used ? base64Value(text[q * 4 + k].unicode()) : 0;
            if (value < 0) {
                return std::nullopt;
            }
            quad = quad << 6 | unsigned(value);
        }
        const int produced = last ? 3 - padding : 3;
        const char three[3] = {char(quad >> 16), char(quad >> 8), char(quad)};
        std::copy(three, three + produced, to);
        to += produced;
    }
    return out;
}

QByteArray decodeBase64(QStringView text) {
    if (std::optional<QByteArray> canonical = decodeCanonicalBase64(text)) {
        return *std::move(canonical);
    }
    // Empty text also ends up here and decodes to an empty array, which the length checks in open
    // then refuse.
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
    // Wiped before the result is checked, so a failed derivation leaves no copy either. The array
    // is not shared, so data() reaches the very bytes that were used.
    OPENSSL_cleanse(utf8.data(), static_cast<size_t>(utf8.size()));
    if (ok != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return key;
}

QString Crypto::verifier(const SecretKey &key) {
    // fromRawData wraps the key's own memory, so no second copy needs wiping; `raw` must not
    // outlive `key`.
    const QByteArray raw =
        QByteArray::fromRawData(reinterpret_cast<const char *>(key.data()), SecretKey::kSize);
    return QString::fromLatin1(sha256(raw).toBase64());
}

// The caller must never repeat a nonce under one key, since GCM then loses both secrecy and
// authentication; encryptSegment takes its nonces from freshNonce.
QByteArray Crypto::seal(const SecretKey &key, const QByteArray &nonce,
                        const QByteArray &plaintext) {
    requireNonce(nonce);
    thread_local KeyedContext encrypting(1);
    EVP_CIPHER_CTX *context = encrypting.begin(key, bytes(nonce));
    QByteArray out(plaintext.size() + SecurityFormat::kTagBytes, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    // GCM output is as long as its input, so the tag lands exactly in the kTagBytes reserved at
    // the end. It can be read only after the final step.
    if (EVP_EncryptUpdate(context, bytes(out), &written, bytes(plaintext),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context, bytes(out) + written, &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, SecurityFormat::kTagBytes,
                            bytes(out) + written + finalWritten) != 1) {
        encrypting.forget();
        throw std::runtime_error("AES-GCM encryption failed");
    }
    return out;
}

QByteArray Crypto::open(const SecretKey &key, const QByteArray &nonce, const QByteArray &sealed) {
    requireNonce(nonce);
    const qsizetype cipherLength = sealed.size() - SecurityFormat::kTagBytes;
    // A length of zero is valid: it is an empty plaintext, sealed as a tag alone.
    if (cipherLength < 0) {
        throw CryptoError(QStringLiteral("Segment too short for its tag"));
    }
    thread_local KeyedContext decrypting(0);
    EVP_CIPHER_CTX *context = decrypting.begin(key, bytes(nonce));
    QByteArray out(cipherLength, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptUpdate(context, bytes(out), &written, bytes(sealed),
                          static_cast<int>(cipherLength)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, SecurityFormat::kTagBytes,
                            const_cast<char *>(sealed.constData()) + cipherLength) != 1) {
        decrypting.forget();
        throw std::runtime_error("AES-GCM decryption failed");
    }
    // The tag is compared only here, so until this succeeds `out` holds unverified plaintext. It
    // is wiped before the throw and never reaches the caller.
    if (EVP_DecryptFinal_ex(context, bytes(out) + written, &finalWritten) != 1) {
        OPENSSL_cleanse(out.data(), static_cast<size_t>(out.size()));
        throw CryptoError(QStringLiteral("Authentication of the segment failed"));
    }
    return out;
}

void Crypto::forgetKeys() {
    // Other threads' contexts are thread_local and cannot be reached from here; the new number
    // makes begin treat their keys as stale.
    g_keyEpoch.fetch_add(1);
}

QString Crypto::encryptSegment(const SecretKey &key, const QString &plainText) {
    const QByteArray nonce = freshNonce();
    const QByteArray sealed = seal(key, nonce, plainText.toUtf8());
    QString segment;
    // Each piece is preceded by its own resize because appendBase64 fills the end of the string:
    // 12 nonce bytes take 16 characters, then come the separator and the sealed bytes.
    segment.resize(base64Length(nonce.size()));
    appendBase64(segment, nonce);
    segment.append(SecurityFormat::kSegmentSeparator);
    segment.resize(segment.size() + base64Length(sealed.size()));
    appendBase64(segment, sealed);
    return segment;
}

QString Crypto::decryptSegment(const SecretKey &key, const QString &segment) {
    const qsizetype separator = segment.indexOf(SecurityFormat::kSegmentSeparator);
    // Exactly one separator is accepted: "a:b:c" is refused here, while an empty piece, as in
    // "a:", passes and is refused by a length check in open.
    if (separator < 0 || segment.indexOf(SecurityFormat::kSegmentSeparator, separator + 1) >= 0) {
        throw CryptoError(SecurityFormat::kInvalidFormatMessage);
    }
    const QStringView text(segment);
    return QString::fromUtf8(
        open(key, decodeBase64(text.left(separator)), decodeBase64(text.mid(separator + 1))));
}
