#pragma once

#include "fake_google_tokens.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

// Plays Google for development and tests, state in memory:
//   GET  /google/o/oauth2/auth         consent: with an automatic-consent account it
//                                      redirects to redirect_uri with a code at once,
//                                      else it shows a form asking for an e-mail address
//   POST /google/token                 form: authorization_code (checks the PKCE
//                                      verifier) or refresh_token grant; JSON {"email"}:
//                                      an ID token for any account (registry tests)
//   GET  /google/oauth2/v3/userinfo    {"sub", "email", "name"} of the bearer
//   /google/calendar/v3/calendars/primary/events   list (paging, timeMin/timeMax),
//                                      insert; DELETE .../events/<id>
//   POST /google/test/events           {"email", "events"} replaces an account's events;
//                                      {"email", "pages"} serves these raw pages instead
//   POST /google/test/expire           every access token issued so far stops working
class FakeGoogle {
public:
    // `idTokens` signs the ID tokens the registry checks. `consentEmail`: the account
    // that consents automatically; empty for the form.
    FakeGoogle(const FakeGoogleTokens &idTokens, QString consentEmail);

    void addRoutes(QHttpServer &server);

private:
    struct Grant {
        QString email;
        QString challenge;
        QString redirectUri;
        QString clientId;
    };
    struct Account {
        QJsonArray events;
        std::optional<QJsonArray> pages;
        int nextId = 1;
    };

    QHttpServerResponse authorize(const QHttpServerRequest &request);
    QHttpServerResponse token(const QHttpServerRequest &request);
    QHttpServerResponse userInfo(const QHttpServerRequest &request);
    QHttpServerResponse events(const QHttpServerRequest &request);
    QHttpServerResponse deleteEvent(const QString &id, const QHttpServerRequest &request);
    QHttpServerResponse seed(const QHttpServerRequest &request);
    QHttpServerResponse tokensFor(const QString &email, const QString &refreshToken);
    // The e-mail address of a valid "Authorization: Bearer" access token.
    std::optional<QString> bearer(const QHttpServerRequest &request) const;

    QString m_consentEmail;
    const FakeGoogleTokens &m_idTokens;
    QHash<QString, Grant> m_codes;            // one use each
    QHash<QString, QString> m_refreshTokens;  // → e-mail
    QHash<QString, QString> m_accessTokens;   // → e-mail
    QHash<QString, Account> m_accounts;       // by e-mail
};
