#include "core/security/crypto.h"

#include "core/security/crypto_error.h"
#include "core/security/security_format.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

SecretKey keyOf(char fill) {
    return *SecretKey::fromBytes(QByteArray(SecretKey::kSize, fill));
}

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
    EXPECT_EQ(QByteArray::fromBase64(pieces[1].toLatin1()).size(),
              text.toUtf8().size() + SecurityFormat::kTagBytes);
}

TEST(CryptoTest, decryptSegment_notTwoPieces_isInvalidFormat) {
    const SecretKey key = keyOf('k');
    const QString good = Crypto::encryptSegment(key, QStringLiteral("x"));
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
        sealed[position] = char(sealed[position] ^ 0x01);
        const QString altered =
            pieces[0] + QLatin1Char(':') + QString::fromLatin1(sealed.toBase64());
        EXPECT_EQ(errorOf(key, altered), QStringLiteral("Authentication of the segment failed"));
    }
    EXPECT_EQ(errorOf(keyOf('o'), segment), QStringLiteral("Authentication of the segment failed"));
    EXPECT_NE(errorOf(key, pieces[0] + QStringLiteral(":AAAA")), QStringLiteral("(opened)"));
    EXPECT_NE(errorOf(key, QStringLiteral("AAAA:") + pieces[1]), QStringLiteral("(opened)"));
}

TEST(CryptoTest, decryptSegment_malformedUtf8_isReplacedNotRefused) {
    const SecretKey key = keyOf('k');
    const QByteArray nonce(SecurityFormat::kNonceBytes, '\x01');
    const QByteArray sealed = Crypto::seal(key, nonce,
                                           QByteArray("a\xff"
                                                      "b"));
    const QString segment = QString::fromLatin1(nonce.toBase64()) + QLatin1Char(':') +
                            QString::fromLatin1(sealed.toBase64());
    EXPECT_EQ(Crypto::decryptSegment(key, segment), QStringLiteral("a\uFFFDb"));
}
