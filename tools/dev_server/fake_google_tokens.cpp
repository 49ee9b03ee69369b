/*
 * Issues and checks signed ID tokens without storing them: all that verify needs is in the token
 * and in m_key. issue encodes the claims and appends the signature made by sign, and verify
 * recomputes that signature before it reads any claim. Both must therefore use the same key and
 * the same base64 options.
 */
#include "fake_google_tokens.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

// The base64url alphabet has no '.', so the dot can separate the two parts of a token.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr int kKeyBytes = 32;

}  // namespace

FakeGoogleTokens::FakeGoogleTokens() {
    m_key.resize(kKeyBytes);
    QRandomGenerator::system()->generate(m_key.begin(), m_key.end());
}

QString FakeGoogleTokens::subjectOf(const QString &email) {
    return QString::fromLatin1(
        QCryptographicHash::hash(email.trimmed().toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(21));
}

QByteArray FakeGoogleTokens::sign(const QByteArray &claims) const {
    return QMessageAuthenticationCode::hash(claims, m_key, QCryptographicHash::Sha256);
}

QString FakeGoogleTokens::issue(const QString &email, qint64 lifetimeSeconds) const {
    const QJsonObject claims{
        {QStringLiteral("iss"), QStringLiteral("https://accounts.google.com")},
        {QStringLiteral("sub"), subjectOf(email)},
        {QStringLiteral("email"), email.trimmed().toLower()},
        {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + lifetimeSeconds},
    };
    // The signature covers this encoded text, not the JSON, so verify can check the bytes as they
    // arrived without rebuilding the claims.
    const QByteArray body =
        QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    return QString::fromLatin1(body + '.' + sign(body).toBase64(kBase64Url));
}

std::optional<FakeGoogleTokens::Account> FakeGoogleTokens::verify(const QString &token) const {
    const QByteArray bytes = token.toLatin1();
    const qsizetype dot = bytes.indexOf('.');
    // Catches both a missing dot (-1) and an empty first part (0).
    if (dot <= 0) {
        return std::nullopt;
    }
    const QByteArray body = bytes.left(dot);
    const auto signature = QByteArray::fromBase64Encoding(bytes.mid(dot + 1), kBase64Url);
    if (!signature || *signature != sign(body)) {
        return std::nullopt;
    }
    const auto claimsText = QByteArray::fromBase64Encoding(body, kBase64Url);
    if (!claimsText) {
        return std::nullopt;
    }
    const QJsonObject claims = QJsonDocument::fromJson(*claimsText).object();
    // A token issued at second 1000 for 3600 seconds is accepted through 4600 and refused from
    // 4601. A missing exp reads as 0 and so counts as expired.
    if (claims.value(QStringLiteral("exp")).toInteger() < QDateTime::currentSecsSinceEpoch()) {
        return std::nullopt;
    }
    return Account{claims.value(QStringLiteral("sub")).toString(),
                   claims.value(QStringLiteral("email")).toString()};
}
