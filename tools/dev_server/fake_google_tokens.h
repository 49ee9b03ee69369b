#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Plays Google's token endpoint for development: issues ID tokens for any test account
// and verifies the ones it issued. A token is base64url(JSON claims) "." base64url(
// HMAC-SHA-256 of the first part under a key made at start), so tokens of one server
// run are worthless to any other.
class FakeGoogleTokens {
public:
    struct Account {
        QString subject;  // stable account id, derived from the e-mail address
        QString email;
    };

    FakeGoogleTokens();

    QString issue(const QString &email, qint64 lifetimeSeconds = 3600) const;
    // The account of a well-formed, correctly signed, unexpired token.
    std::optional<Account> verify(const QString &token) const;

    static QString subjectOf(const QString &email);

private:
    QByteArray sign(const QByteArray &claims) const;

    QByteArray m_key;
};
