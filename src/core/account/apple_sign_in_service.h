#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

class AppSettings;
class AppleIdProvider;

// The Apple account: signed in through the platform's Sign in with Apple, kept in the
// settings ("appleUserId", "appleEmail", "appleDisplayName") until sign-out. Used on the
// user-interface thread.
class AppleSignInService : public QObject {
    Q_OBJECT

public:
    AppleSignInService(AppSettings &settings, AppleIdProvider &provider, QObject *parent = nullptr);

    // False when the platform refuses or has no Sign in with Apple, or storing fails;
    // the state is then as before.
    QFuture<bool> signIn();
    // Loads the stored account; true when a user id is stored.
    bool restoreSession();
    QFuture<void> signOut();

    bool isSignedIn() const { return m_signedIn; }
    QString userId() const { return m_userId; }
    QString email() const { return m_email; }
    QString displayName() const { return m_displayName; }

private:
    AppSettings &m_settings;
    AppleIdProvider &m_provider;
    bool m_signedIn = false;
    QString m_userId;
    QString m_email;
    QString m_displayName;
};
