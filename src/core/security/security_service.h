#pragma once

#include "core/security/security_state.h"

#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HiveService;
class PasswordPrompter;
class PasswordStore;
class PlatformPlugins;
class SecurityNotifier;

// Owns the encryption password: derives the key, keeps its verifier in the settings
// and the key in the credential store, seals and opens secured segments, and gates
// every reveal of secured content. All members are used from the user-interface
// thread; key derivation runs on worker threads and the futures finish through the
// event loop. The password is never stored, the key never logged. The application makes
// one and lends it to the screens and services that secure or reveal content; work
// still under way when it is destroyed runs to its end, except that re-sealing in the
// background stops and no password dialog opens.
class SecurityService {
public:
    // Re-sealing reads and rewrites memos in `journal`; keys are kept in the credential
    // store of `platform`, and unlocking asks its biometrics. Both must outlive the work.
    SecurityService(HiveService &journal, PlatformPlugins &platform);
    ~SecurityService();
    SecurityService(const SecurityService &) = delete;
    SecurityService &operator=(const SecurityService &) = delete;

    // Works out the state from the settings and the credential store. Called once at
    // start-up, once the journal is open.
    QFuture<void> init();

    // Replaces any password data with a fresh salt and the key of `password`, and
    // unlocks; a key held until then is retired, not dropped. Storage errors fail the
    // future and leave the state as it was.
    QFuture<void> setupPassword(const QString &password);

    // True on a device without a password that knows peers but has never synced with
    // one: they may hold a password already, which one set here would replace on every
    // device. Such a device offers to sync first instead of setting up a password.
    bool needsSyncBeforeSetup() const;
    // Answers whether peers are known but none has ever synced with this installation.
    // The peer directory lives above this layer, so start-up hands the question in;
    // without it no peer counts as known.
    void setUnsyncedPeersCheck(std::function<bool()> check);

    // True when `password` matches the stored verifier. Changes nothing. Blocks the
    // calling thread for a key derivation; verifyPasswordAsync does not.
    bool verifyPassword(const QString &password) const;
    QFuture<bool> verifyPasswordAsync(const QString &password);

    // As verifyPassword; on a match stores the key in the credential store and unlocks.
    QFuture<bool> recoverWithPassword(const QString &password);

    // Re-encrypts every memo's segments under the key of `newPassword` and stores the
    // new password data; the old key is retired. False, with nothing changed, when
    // `oldPassword` is wrong, no password is set or a change is under way. A segment
    // that opens under no known key is carried over as it is. A storage failure fails
    // the future with the old password still in force; whatever point it stopped at,
    // every segment opens under the old or the new key.
    QFuture<bool> changePassword(const QString &oldPassword, const QString &newPassword);

    // Seal and open one segment under the working key; decryptText falls back to the
    // retired keys. Calling either without the working key (isUnlocked() false) throws
    // std::logic_error. decryptText throws CryptoError.
    QString encryptText(const QString &plainText) const;
    QString decryptText(const QString &segment) const;

    // Moves, memo by memo in the background, every segment that opens only under a
    // retired key to the working key, so that peers get it in a form they can open.
    // Started by itself whenever the working key arrives; finishes when no pass runs.
    QFuture<void> resealOldSegments();

    // The gate before secured content is revealed: biometrics, then the password
    // dialog over `context`. False without a dialog once `context` is gone.
    QFuture<bool> authenticate(QPointer<QObject> context);

    // Adopts password data from a peer: always on a device without a password,
    // otherwise only data that differs and is strictly newer. Salt and verifier must be
    // Base64 of 32 bytes and the change time a UTC time no more than a day ahead;
    // anything else is refused with a diagnostic line. The key held until then is
    // retired, not dropped.
    QFuture<void> importSecurityData(const QString &salt, const QString &passwordHash,
                                     const std::optional<QString> &changedAt);

    SecurityState state() const;
    bool isUnlocked() const;
    SecurityNotifier *notifier() const;
    // Whether a call to the credential store has failed since start-up: the key then
    // cannot be kept between starts (no keyring, or access refused).
    bool hasCredentialStoreFailed() const;

    // The dialogs of authenticate; without one, authenticate answers false where it
    // would show a dialog.
    void setPasswordPrompter(std::shared_ptr<PasswordPrompter> prompter);

    // The password data this service keeps in the settings.
    PasswordStore &passwords();

    // What the service shares with its work under way.
    struct State;

private:
    std::shared_ptr<State> m_state;
};
