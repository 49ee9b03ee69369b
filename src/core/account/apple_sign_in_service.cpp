/*
 * Runs the Apple sign-in as a chain of asynchronous steps and mirrors the stored account in
 * memory. signIn() asks the provider for a credential, fills gaps from the settings, writes the
 * result there, and sets the members only once each write has succeeded. restoreSession() fills
 * the same members from the settings alone, without asking the provider. signOut() empties them at
 * once and leaves the stored copy to the future it returns.
 */
#include "core/account/apple_sign_in_service.h"

#include "core/common/when_finished.h"
#include "core/platform/apple_id_provider.h"
#include "core/settings/app_settings.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QStringList>

#include <memory>

Q_LOGGING_CATEGORY(lcAppleSignIn, "tarno.account.apple")

AppleSignInService::AppleSignInService(AppSettings &settings, AppleIdProvider &provider,
                                       QObject *parent)
    : QObject(parent), m_settings(settings), m_provider(provider) {}

QFuture<bool> AppleSignInService::signIn() {
    // Shared because a QPromise can only be moved, while the callbacks holding it are copied. Each
    // path must end in exactly one call of done(), which gives the caller's future its result.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto done = [promise](bool ok) {
        promise->addResult(ok);
        promise->finish();
    };
    whenFinished(
        m_provider.requestCredential(), this, [this, done](QFuture<AppleIdCredential> answer) {
            AppleIdCredential credential;
            try {
                // result() rethrows whatever error the provider's future carries, so a refusal
                // arrives as an exception.
                credential = answer.result();
            } catch (const std::exception &e) {
                qCWarning(lcAppleSignIn).noquote()
                    << "[AppleSignInService] sign-in failed:" << e.what();
                done(false);
                return;
            }
            // Without a user id there is nothing to restore later, so this counts as a failure; no
            // setting has been written yet.
            if (credential.userId.isEmpty()) {
                done(false);
                return;
            }
            // Apple names the account only once; later sign-ins keep what
            // was stored then.
            QString email = m_settings.getAppleEmail().value_or(QString());
            QString displayName = m_settings.getAppleDisplayName().value_or(QString());
            QList<QFuture<void>> writes;
            if (credential.email && !credential.email->isEmpty()) {
                email = *credential.email;
                writes.append(m_settings.setAppleEmail(email));
            }
            QStringList names;
            // The family name goes first, and a missing or empty part is left out so that no stray
            // space remains. With both absent, the stored name stays.
            for (const auto &name : {credential.familyName, credential.givenName}) {
                if (name && !name->isEmpty()) {
                    names.append(*name);
                }
            }
            if (!names.isEmpty()) {
                displayName = names.join(QLatin1Char(' '));
                writes.append(m_settings.setAppleDisplayName(displayName));
            }
            writes.append(m_settings.setAppleUserId(credential.userId));
            const QString userId = credential.userId;
            // The values are captured by copy, since the locals are gone by the time the writes
            // finish.
            whenFinished(
                QtFuture::whenAll(writes.begin(), writes.end()), this,
                [this, done, userId, email, displayName](QFuture<QList<QFuture<void>>> all) {
                    // whenAll() completes when each write has ended, whether it failed or not, so
                    // every future must be asked for itself. waitForFinished() does not block
                    // here; it only rethrows a stored error.
                    for (QFuture<void> write : all.result()) {
                        try {
                            write.waitForFinished();
                        } catch (const std::exception &e) {
                            qCWarning(lcAppleSignIn).noquote()
                                << "[AppleSignInService] storing the account "
                                   "failed:"
                                << e.what();
                            done(false);
                            return;
                        }
                    }
                    // Set last and together, so isSignedIn() does not turn true for an account
                    // that could not be stored.
                    m_signedIn = true;
                    m_userId = userId;
                    m_email = email;
                    m_displayName = displayName;
                    done(true);
                });
        });
    return promise->future();
}

bool AppleSignInService::restoreSession() {
    // The user id alone decides whether there is a session; a missing email or name just becomes
    // an empty string.
    const std::optional<QString> userId = m_settings.getAppleUserId();
    if (!userId) {
        return false;
    }
    m_signedIn = true;
    m_userId = *userId;
    m_email = m_settings.getAppleEmail().value_or(QString());
    m_displayName = m_settings.getAppleDisplayName().value_or(QString());
    return true;
}

QFuture<void> AppleSignInService::signOut() {
    // Cleared before the settings are, so isSignedIn() is false as soon as this returns; whether
    // the stored account is gone too is known only from the future.
    m_signedIn = false;
    m_userId.clear();
    m_email.clear();
    m_displayName.clear();
    return m_settings.clearAppleSession();
}
