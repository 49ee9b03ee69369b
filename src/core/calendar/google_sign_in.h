#pragma once

#include "core/calendar/google_account.h"
#include "core/calendar/json_http.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>

class CredentialStore;
class QNetworkAccessManager;
class UrlLauncher;

// Google sign-in as a desktop application: the OAuth 2.0 authorization-code flow with
// PKCE, consent in the system browser and the answer caught on a loopback address. The
// refresh token lives in the credential store only (never in settings, never in a log
// line); the access and ID tokens live in memory. Used on the user-interface thread.
class GoogleSignIn : public QObject, public GoogleAccount {
    Q_OBJECT

public:
    struct Account {
        QString id;
        QString email;
        QString displayName;
    };

    static inline const QString kRefreshTokenKey = QStringLiteral("googleRefreshToken");
    static inline const QString kCalendarScope =
        QStringLiteral("https://www.googleapis.com/auth/calendar");

    GoogleSignIn(QNetworkAccessManager &network, CredentialStore &credentials,
                 UrlLauncher &launcher, QObject *parent = nullptr);

    // Consent in the browser. False when no client id is configured, the browser cannot
    // be opened, the user declines or does not answer in time, or a step fails.
    QFuture<bool> signIn();
    // From the stored refresh token, without any window.
    QFuture<bool> signInSilently() override;
    // New access and ID tokens from the stored refresh token; true when they came.
    QFuture<bool> refresh();
    // Forgets the account and removes the stored refresh token.
    QFuture<void> signOut();

    bool isSignedIn() const override { return m_account.has_value(); }
    std::optional<QString> accountId() const override;
    QFuture<std::optional<QString>> idToken() override;
    const std::optional<Account> &account() const { return m_account; }
    // The bearer token of API requests; empty when signed out.
    QString accessToken() const { return m_accessToken; }

private:
    using Done = std::function<void(bool)>;

    bool ensureConfigured();
    void finishConsent(const std::optional<QUrlQuery> &answer, const QString &state,
                       const QString &verifier, const QUrl &redirectUri, const Done &done);
    void refreshWith(const QString &refreshToken, const Done &done);
    void postToken(QUrlQuery form, const std::function<void(const JsonHttp::Reply &)> &then);
    // Takes the tokens of a token answer; false when it has no access token.
    bool takeTokens(const JsonHttp::Reply &reply);
    void fetchAccount(const Done &done);
    void clear();

    QNetworkAccessManager &m_network;
    CredentialStore &m_credentials;
    UrlLauncher &m_launcher;
    std::optional<bool> m_configured;  // the client-id check runs once
    std::optional<Account> m_account;
    QString m_accessToken;
    QString m_idToken;
};
