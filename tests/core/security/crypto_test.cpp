/*
 * Encrypts and decrypts segments of the form nonce:sealed, both parts in Base64, and checks what
 * opens, what is refused and with which message. Most refusals go through errorOf, which turns the
 * outcome of decryptSegment into a string, so success and the different errors can be compared
 * alike. Keys are built from one repeated byte, which makes a foreign key as simple as another
 * letter. Later tests switch keys, forget them and encrypt on several threads, because the cipher
 * keeps state per thread between calls.
 */
#include "core/security/crypto.h"

#include "core/security/crypto_error.h"
#include "core/security/security_format.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Dereferences the result of fromBytes unchecked, which holds because the array has exactly kSize
// bytes.
SecretKey keyOf(char fill) {
    return *SecretKey::fromBytes(QByteArray(SecretKey::kSize, fill));
}

// Returns the CryptoError message, or "(opened)" when decryption succeeds. An exception of another
// type is not caught here and fails the test.
QString errorOf(const SecretKey &key, const QString &segment) {
    try {
        Crypto::decryptSegment(key, segment);
    } catch (const CryptoError &error) {
        return error.message();
    }
    return QStringLiteral("(opened)");
}

}  // namespace

TEST(CryptoTest, encryptSegment_sameTextTwice_givesDifferentSegmentsThatBothOpen) {
    const SecretKey key = keyOf('k');
    const QString text = QStringLiteral("주민 900101-1234567 ✓");
    const QString first = Crypto::encryptSegment(key, text);
    const QString second = Crypto::encryptSegment(key, text);
    EXPECT_NE(first, second);
    EXPECT_EQ(Crypto::decryptSegment(key, first), text);
    EXPECT_EQ(Crypto::decryptSegment(key, second), text);

    const QStringList pieces = first.split(QLatin1Char(':'));
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].size(), 16);  // Base64 of 12 bytes
    // The sealed part is as long as the UTF-8 text plus the tag. This text has 19 UTF-16 units but
    // 25 bytes (6 + 1 + 14 + 1 + 3), so counting characters would give the wrong size.
    EXPECT_EQ(QByteArray::fromBase64(pieces[1].toLatin1()).size(),
              text.toUtf8().size() + SecurityFormat::kTagBytes);
}

TEST(CryptoTest, decryptSegment_notTwoPieces_isInvalidFormat) {
    const SecretKey key = keyOf('k');
    const QString good = Crypto::encryptSegment(key, QStringLiteral("x"));
    // Splitting these at the colon gives one piece or three. The last one is a good segment with
    // its separator taken out, so the contents alone don't make a segment valid.
    const QStringList malformed{QString(), QStringLiteral("abc"), good + QStringLiteral(":AAAA"),
                                QString(good).remove(QLatin1Char(':'))};
    for (const QString &segment : malformed) {
        EXPECT_EQ(errorOf(key, segment), SecurityFormat::kInvalidFormatMessage)
            << segment.toStdString();
    }
}

TEST(CryptoTest, decryptSegment_alteredOrForeign_failsAuthentication) {
    const SecretKey key = keyOf('k');
    const QString segment = Crypto::encryptSegment(key, QStringLiteral("1234-5678-9012-3456"));
    const auto pieces = segment.split(QLatin1Char(':'));

    for (int position : {0, 5, 18}) {  // in the ciphertext, and in the tag
        QByteArray sealed = QByteArray::fromBase64(pieces[1].toLatin1());
        ASSERT_LT(position, sealed.size());
        // Flips a single bit and encodes the bytes again, so the Base64 stays valid and the
        // refusal has to come from authentication.
        sealed[position] = char(sealed[position] ^ 0x01);
        const QString altered =
            pieces[0] + QLatin1Char(':') + QString::fromLatin1(sealed.toBase64());
        EXPECT_EQ(errorOf(key, altered), QStringLiteral("Authentication of the segment failed"));
    }
    // A foreign key gives the same message as altered data; the error does not tell the two apart.
    EXPECT_EQ(errorOf(keyOf('o'), segment), QStringLiteral("Authentication of the segment failed"));
    // AAAA decodes to three bytes, far from a 12-byte nonce in the second case. These two checks
    // ask for a refusal without fixing its message.
    EXPECT_NE(errorOf(key, pieces[0] + QStringLiteral(":AAAA")), QStringLiteral("(opened)"));
    EXPECT_NE(errorOf(key, QStringLiteral("AAAA:") + pieces[1]), QStringLiteral("(opened)"));
}

TEST(CryptoTest, decryptSegment_malformedUtf8_isReplacedNotRefused) {
    const SecretKey key = keyOf('k');
    const QByteArray nonce(SecurityFormat::kNonceBytes, '\x01');
    // Seals raw bytes directly, since encryptSegment takes a QString and encodes it itself. The
    // byte 0xFF never occurs in valid UTF-8. The literal is split because a hex escape takes in
    // every hex digit that follows, so "\xffb" would be read as one escape.
    const QByteArray sealed = Crypto::seal(key, nonce,
                                           QByteArray("a\xff"
                                                      "b"));
    const QString segment = QString::fromLatin1(nonce.toBase64()) + QLatin1Char(':') +
                            QString::fromLatin1(sealed.toBase64());
    EXPECT_EQ(Crypto::decryptSegment(key, segment), QStringLiteral("a\uFFFDb"));
}

// Each thread keeps its key ready between segments; switching keys, a failed open and
// forgetting the keys must never open a segment under the wrong key or refuse a good one.
TEST(CryptoTest, segments_underSwitchingKeysAndThreads_openOnlyUnderTheirOwnKey) {
    const SecretKey first = keyOf('a');
    const SecretKey second = keyOf('b');
    const QString one = Crypto::encryptSegment(first, QStringLiteral("one"));
    const QString two = Crypto::encryptSegment(second, QStringLiteral("two"));

    EXPECT_EQ(Crypto::decryptSegment(first, one), QStringLiteral("one"));
    // Tried right after a successful open with the same key, and followed by a good open under the
    // other key, so neither a ready key nor a failed attempt may affect the next call.
    EXPECT_EQ(errorOf(first, two), QStringLiteral("Authentication of the segment failed"));
    EXPECT_EQ(Crypto::decryptSegment(second, two), QStringLiteral("two"));
    EXPECT_EQ(errorOf(second, one), QStringLiteral("Authentication of the segment failed"));
    // The next calls pass their keys again and must work as if for the first time.
    Crypto::forgetKeys();
    EXPECT_EQ(Crypto::decryptSegment(first, one), QStringLiteral("one"));
    EXPECT_EQ(Crypto::decryptSegment(second, Crypto::encryptSegment(second, QStringLiteral("3"))),
              QStringLiteral("3"));

    // Nonces drawn on several threads at once never repeat.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    // Sized before the threads start, so each thread appends to its own list and the outer list
    // does not change size while they run.
    QList<QStringList> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; everything else is shared
        // by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Odd threads use the first key and even ones the second, so both are in use at
                // once. The check below has to choose by the same rule.
                made[t].append(Crypto::encryptSegment(t % 2 ? first : second, QString::number(i)));
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    QSet<QString> nonces;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            // Takes the part before the colon. A repeated nonce would collapse in the set and
            // leave fewer than 4 * 500 = 2000 entries, whichever key it was used with.
            nonces.insert(made[t][i].section(QLatin1Char(':'), 0, 0));
            ASSERT_EQ(Crypto::decryptSegment(t % 2 ? first : second, made[t][i]),
                      QString::number(i));
        }
    }
    EXPECT_EQ(nonces.size(), kThreads * kPerThread);
}

// Segments written by other encoders may leave out the padding or carry stray
// characters; whatever the standard decoder makes of them, so does decryptSegment.
TEST(CryptoTest, decryptSegment_base64Variants_readAsTheStandardDecoderReadsThem) {
    const SecretKey key = keyOf('k');
    const QString segment = Crypto::encryptSegment(key, QStringLiteral("1234"));
    const QString nonce = segment.section(QLatin1Char(':'), 0, 0);
    const QString sealed = segment.section(QLatin1Char(':'), 1);
    // Without padding at the end, the unpadded variant would equal the original and test nothing.
    ASSERT_TRUE(sealed.endsWith(QLatin1Char('=')));
    QString unpadded = sealed;
    while (unpadded.endsWith(QLatin1Char('='))) {
        unpadded.chop(1);
    }
    // In order: unchanged, padding removed, one padding sign too many, a leading space, a padding
    // sign after four characters, and the character at index 8 replaced by one outside the Base64
    // alphabet.
    const QStringList variants{sealed,
                               unpadded,
                               sealed + QStringLiteral("="),
                               QStringLiteral(" ") + sealed,
                               sealed.left(4) + QStringLiteral("=") + sealed.mid(4),
                               sealed.left(8) + QStringLiteral("é") + sealed.mid(9)};
    for (const QString &variant : variants) {
        // The expected outcome is computed with Qt's strict decoder instead of being listed per
        // variant. A variant it accepts must also authenticate, so it has to decode to the
        // original bytes.
        const bool standard = bool(QByteArray::fromBase64Encoding(
            variant.toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors));
        EXPECT_EQ(
            errorOf(key, nonce + QLatin1Char(':') + variant),
            standard ? QStringLiteral("(opened)") : QStringLiteral("Invalid Base64 in segment"))
            << variant.toStdString();
    }
}
