#pragma once

#include "services/security_state.h"

#include <QFuture>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class PasswordPrompter;
class SecurityNotifier;

// Owns the encryption password: derives the key, keeps its verifier in the settings
// and the key in the credential store, seals and opens secured segments, and gates
// every reveal of secured content. All members are used from the user-interface
// thread; key derivation runs on worker threads and the futures finish through the
// event loop. The password is never stored, the key never logged.
class SecurityService {
public:
    // Works out the state from the settings and the credential store. Called once at
    // start-up, after HiveService::init.
    static QFuture<void> init();

    // Replaces any password data with a fresh salt and the key of `password`, and
    // unlocks. Storage errors fail the future and leave the state as it was.
    static QFuture<void> setupPassword(const QString &password);

    // True when `password` matches the stored verifier. Changes nothing. Blocks the
    // calling thread for a key derivation; verifyPasswordAsync does not.
    static bool verifyPassword(const QString &password);
    static QFuture<bool> verifyPasswordAsync(const QString &password);

    // As verifyPassword; on a match stores the key in the credential store and unlocks.
    static QFuture<bool> recoverWithPassword(const QString &password);

    // Re-encrypts every memo's segments under the key of `newPassword` and stores the
    // new password data. False, with nothing changed, when `oldPassword` is wrong or
    // no password is set. A segment that does not open under the old key is carried
    // over as it is.
    static QFuture<bool> changePassword(const QString &oldPassword, const QString &newPassword);

    // Seal and open one segment under the working key. Calling either without the
    // key (isUnlocked() false) throws std::logic_error. decryptText throws CryptoError.
    static QString encryptText(const QString &plainText);
    static QString decryptText(const QString &segment);

    // The gate before secured content is revealed: biometrics, then the password
    // dialog over `context`. False without a dialog once `context` is gone.
    static QFuture<bool> authenticate(QPointer<QObject> context);

    // Adopts password data from a peer: always on a device without a password,
    // otherwise only data that differs and is strictly newer (ISO-8601 text order).
    static QFuture<void> importSecurityData(const QString &salt, const QString &passwordHash,
                                            const std::optional<QString> &changedAt);

    static SecurityState state();
    static bool isUnlocked();
    static SecurityNotifier *notifier();

    // The dialogs of authenticate; without one, authenticate answers false where it
    // would show a dialog.
    static void setPasswordPrompter(std::shared_ptr<PasswordPrompter> prompter);

    // Back to a fresh process: virgin, no key, no prompter (tests).
    static void reset();
};
