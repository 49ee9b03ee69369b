/*
 * Manages the memo password, the key derived from it and the state that says whether the key is at
 * hand. The stored salt and verifier decide if a password is set, and the platform's credential
 * store keeps the key between runs. init() compares the two and picks the starting state; setup,
 * recovery, password change and import then move between states through enter(). Key derivation in
 * the asynchronous calls and re-encryption run on worker threads, while continuations that touch
 * shared state return to the user-interface thread.
 */
#include "services/security_service.h"

#include "l10n/app_localizations.h"
#include "platform/biometrics.h"
#include "platform/credential_store.h"
#include "platform/platform_plugins.h"
#include "services/crypto.h"
#include "services/crypto_error.h"
#include "services/hive_service.h"
#include "services/password_prompter.h"
#include "services/secret_text.h"
#include "services/security_format.h"
#include "services/security_notifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QLoggingCategory>
#include <QtConcurrentRun>

#include <functional>
#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcSecurity, "tarno.security")

// Time the user-interface thread may spend queueing memo saves before it lets the
// event loop run again.
constexpr qint64 kStoreSliceMs = 10;

// Process-wide state; touched only on the user-interface thread.
struct State {
    // virgin: no password data; recovery: password data without a matching key; ready: the key is
    // in memory.
    SecurityState state = SecurityState::virgin;
    std::optional<SecretKey> key;  // held exactly while the state is ready
    std::shared_ptr<PasswordPrompter> prompter;
};

State &self() {
    static State s;
    return s;
}

// Continuations run on the thread of this object: the user-interface thread.
QObject *ui() {
    return SecurityService::notifier();
}

void diagnose(const QString &operation, const QString &error) {
    qCWarning(lcSecurity).noquote()
        << "[SecurityService]" << operation + QStringLiteral(": ") + error;
}

QString errorText(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

// The key is replaced before the signal, so a listener that calls isUnlocked() sees the value that
// belongs to the new state. A password change goes from ready to ready and therefore swaps the key
// without a signal.
void enter(SecurityState state, std::optional<SecretKey> key) {
    State &s = self();
    s.key = std::move(key);
    if (s.state != state) {
        s.state = state;
        Q_EMIT SecurityService::notifier()->stateChanged(state);
    }
}

QString nowUtcText() {
    return DateTime::nowUtc().toIsoString();
}

// Finishes when every future has; fails with the first failure among them.
QFuture<void> allOf(QList<QFuture<void>> futures) {
    // whenAll waits for the remaining futures even if one has failed, so no write is still running
    // when the failure is reported. An empty list finishes successfully.
    return QtFuture::whenAll(futures.begin(), futures.end())
        .then(ui(), [](const QList<QFuture<void>> &done) {
            for (QFuture<void> future : done) {
                future.waitForFinished();  // rethrows the failure of a write
            }
        });
}

// Queues the writes together and waits for all of them. Without changedAt the stored change time
// is left as it is.
QFuture<void> storePasswordData(const QString &salt, const QString &hash,
                                const std::optional<QString> &changedAt) {
    QList<QFuture<void>> writes{HiveService::setPbkdf2Salt(salt),
                                HiveService::setPasswordHash(hash)};
    if (changedAt) {
        writes.append(HiveService::setPasswordChangedAt(*changedAt));
    }
    return allOf(std::move(writes));
}

// Credential-store calls never fail for the caller: a failing read is a missing
// entry, failing writes and removals are ignored (with a diagnostic line).
template <typename Call>
QFuture<void> ignoringFailure(const QString &operation, Call call) {
    // A failure can arrive in two ways: thrown by the call itself, or carried by the future it
    // returns. Both end in a diagnostic line and a successful future.
    QFuture<void> future;
    try {
        future = call();
    } catch (const std::exception &error) {
        diagnose(operation, errorText(error));
        return QtFuture::makeReadyFuture();
    }
    return future.onFailed(
        ui(), [operation](const std::exception &error) { diagnose(operation, errorText(error)); });
}

QFuture<std::optional<QString>> readKeyEntry() {
    const QString operation = QStringLiteral("read key entry");
    QFuture<std::optional<QString>> future;
    try {
        future = PlatformPlugins::credentialStore().read(SecurityFormat::kCredentialKey);
    } catch (const std::exception &error) {
        diagnose(operation, errorText(error));
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    return future.onFailed(ui(), [operation](const std::exception &error) {
        diagnose(operation, errorText(error));
        return std::optional<QString>();
    });
}

QFuture<void> writeKeyEntry(const SecretKey &key) {
    // Capturing the key by reference works because ignoringFailure() runs the call before it
    // returns.
    return ignoringFailure(QStringLiteral("write key entry"), [&key] {
        QByteArray encoded = key.toBase64();
        QString value = QString::fromLatin1(encoded);
        // Clears the intermediate Base64 bytes, which reveal the key as much as the text does.
        SecretText::wipe(encoded);
        QFuture<void> written =
            PlatformPlugins::credentialStore().write(SecurityFormat::kCredentialKey, value);
        // A store that keeps the text shares it and is left its copy.
        SecretText::wipe(value);
        return written;
    });
}

QFuture<void> removeKeyEntry() {
    return ignoringFailure(QStringLiteral("remove key entry"), [] {
        return PlatformPlugins::credentialStore().remove(SecurityFormat::kCredentialKey);
    });
}

// Overwrites the entry text once decoded: the store hands out a copy of its own.
std::optional<SecretKey> keyFromEntry(const QString &entry) {
    QByteArray latin1 = entry.toLatin1();
    SecretText::overwrite(entry);
    QByteArray decoded = QByteArray::fromBase64(latin1);
    SecretText::wipe(latin1);
    // Empty when the bytes do not form a key; init() then treats the entry like a missing one.
    std::optional<SecretKey> key = SecretKey::fromBytes(decoded);
    SecretText::wipe(decoded);
    return key;
}

QByteArray decodeSalt(const QString &text) {
    return QByteArray::fromBase64(text.toLatin1());
}

// The key of `password` under the stored salt when it matches the stored verifier,
// derived on a worker thread. None when no password is set, the password is wrong,
// or the password data changed while the key was being derived.
QFuture<std::optional<SecretKey>> deriveStoredKey(const QString &password) {
    const std::optional<QString> salt = HiveService::getPbkdf2Salt();
    const std::optional<QString> hash = HiveService::getPasswordHash();
    if (!salt || !hash) {
        return QtFuture::makeReadyFuture(std::optional<SecretKey>());
    }
    const QString expected = *hash;
    // The worker may outlive the caller's password string, so it takes its own SecretText. Salt
    // and verifier are read beforehand, because settings are used on the user-interface thread.
    return QtConcurrent::run([secret = SecretText(password), saltBytes = decodeSalt(*salt),
                              expected] {
               SecretKey key =
                   Crypto::deriveKey(secret.text(), saltBytes, SecurityFormat::kPbkdf2Iterations);
               return Crypto::verifier(key) == expected ? std::optional<SecretKey>(key)
                                                        : std::optional<SecretKey>();
           })
        .then(ui(), [expected](std::optional<SecretKey> key) {
            // The verifier is read again after the derivation. If an import replaced it in the
            // meantime, the key fits outdated data and is dropped.
            return HiveService::getPasswordHash() == expected ? key : std::optional<SecretKey>();
        });
}

struct NewPasswordData {
    QByteArray salt;
    SecretKey key;
};

// Draws a new salt on each call, so choosing the same password again still gives a different key.
NewPasswordData deriveNewPasswordData(const QString &password) {
    NewPasswordData data{Crypto::randomBytes(SecurityFormat::kSaltBytes), {}};
    data.key = Crypto::deriveKey(password, data.salt, SecurityFormat::kPbkdf2Iterations);
    return data;
}

// Salt, verifier and change time, then the credential entry, then the working key:
// the key is adopted only once the data that verifies it is stored.
QFuture<void> adoptNewPasswordData(const NewPasswordData &data) {
    // Copied because the parameter is a reference and the continuations run after this function
    // has returned.
    const SecretKey key = data.key;
    return storePasswordData(QString::fromLatin1(data.salt.toBase64()), Crypto::verifier(key),
                             nowUtcText())
        .then(ui(), [key] { return writeKeyEntry(key); })
        .unwrap()
        .then(ui(), [key] { enter(SecurityState::ready, key); });
}

// Carries the old key together with the new password data from derivation to re-encryption.
struct KeyPair {
    SecretKey oldKey;
    NewPasswordData next;
};

// Every memo with segments, its segments moved from the old key to the new one.
// Runs on a worker thread over a snapshot; a segment that is not two pieces, or does
// not open under the old key, is carried over unchanged: it was unreadable before
// and stays so, and it must not stop the change.
QList<Memo> reencrypt(QList<Memo> memos, const SecretKey &oldKey, const SecretKey &newKey) {
    for (Memo &memo : memos) {
        for (qsizetype i = 0; i < memo.encryptedSegments.size(); ++i) {
            QString &segment = memo.encryptedSegments[i];
            // Exactly one separator marks the two pieces of a segment. Anything else is skipped
            // without trying to decrypt it.
            if (segment.count(SecurityFormat::kSegmentSeparator) != 1) {
                continue;
            }
            try {
                // The segment is assigned only after both calls succeed, so an exception leaves
                // the old text in place.
                segment = Crypto::encryptSegment(newKey, Crypto::decryptSegment(oldKey, segment));
            } catch (const CryptoError &error) {
                diagnose(QStringLiteral("changePassword"),
                         QStringLiteral("memo %1 segment %2 kept as it was: %3")
                             .arg(memo.id)
                             .arg(i)
                             .arg(error.message()));
            }
        }
    }
    return memos;
}

// Saves memos[from..] in slices that keep the user-interface thread free: each slice
// queues saves for at most kStoreSliceMs, then waits for them through the event loop.
QFuture<void> storeMemos(std::shared_ptr<const QList<Memo>> memos, qsizetype from) {
    QElapsedTimer clock;
    clock.start();
    QList<QFuture<void>> slice;
    qsizetype next = from;
    // The check for an empty slice guarantees at least one save per round, even if the clock has
    // already run out. If 30 memos are waiting and 12 are queued within the limit, the next round
    // starts at index 12.
    while (next < memos->size() && (slice.isEmpty() || clock.elapsed() < kStoreSliceMs)) {
        slice.append(HiveService::updateMemo(memos->at(next)));
        ++next;
    }
    QFuture<void> saved = allOf(std::move(slice));
    if (next >= memos->size()) {
        return saved;
    }
    // The shared pointer keeps the list alive across rounds. A failed slice skips the
    // continuation, so later memos are not saved and the caller gets the failure.
    return saved.then(ui(), [memos, next] { return storeMemos(memos, next); }).unwrap();
}

// Every memo's segments are decided in memory before anything is stored; then the
// memos are saved, and only then the password data that makes the new key the one
// in force.
QFuture<void> moveToNewKey(const KeyPair &pair) {
    QList<Memo> secured;
    for (Memo &memo : HiveService::getAllMemos()) {
        // Memos without segments do not depend on the key and are neither rewritten nor saved.
        if (!memo.encryptedSegments.isEmpty()) {
            secured.append(std::move(memo));
        }
    }
    return QtConcurrent::run([secured = std::move(secured), pair] {
               return reencrypt(secured, pair.oldKey, pair.next.key);
           })
        .then(ui(),
              [](const QList<Memo> &memos) {
                  return storeMemos(std::make_shared<const QList<Memo>>(memos), 0);
              })
        .unwrap()
        .then(ui(), [pair] { return adoptNewPasswordData(pair.next); })
        .unwrap();
}

QFuture<bool> showDialog(const QPointer<QObject> &context,
                         const std::function<QFuture<bool>(PasswordPrompter &, QObject *)> &show) {
    // The context is a guarded pointer, so a parent destroyed while earlier steps were running
    // shows up as null and counts as not authenticated.
    if (context.isNull()) {
        return QtFuture::makeReadyFuture(false);
    }
    // A local copy keeps the prompter alive during the call, even if another one is registered
    // meanwhile.
    const std::shared_ptr<PasswordPrompter> prompter = self().prompter;
    if (!prompter) {
        diagnose(QStringLiteral("authenticate"), QStringLiteral("no password prompter registered"));
        return QtFuture::makeReadyFuture(false);
    }
    return show(*prompter, context.data());
}

QFuture<bool> verifyDialog(const QPointer<QObject> &context, bool isRecovery) {
    return showDialog(context, [isRecovery](PasswordPrompter &prompter, QObject *parent) {
        return prompter.promptVerify(parent, isRecovery);
    });
}

// True only when biometric or device authentication succeeded; every failure, a
// cancel included, is false so that the password dialog follows.
QFuture<bool> biometricUnlock() {
    QFuture<bool> available;
    try {
        available = PlatformPlugins::biometrics().isAvailable();
    } catch (const std::exception &error) {
        diagnose(QStringLiteral("biometrics"), errorText(error));
        return QtFuture::makeReadyFuture(false);
    }
    return available
        .then(ui(),
              [](bool isAvailable) {
                  if (!isAvailable) {
                      // Takes the same path as a refused prompt: it is not Success, so the result
                      // becomes false.
                      return QtFuture::makeReadyFuture(Biometrics::Result::Unavailable);
                  }
                  return PlatformPlugins::biometrics().authenticate(
                      AppLocalizations::current().securityAuthReason());
              })
        .unwrap()
        .then(ui(), [](Biometrics::Result result) { return result == Biometrics::Result::Success; })
        .onFailed(ui(), [](const std::exception &error) {
            diagnose(QStringLiteral("biometrics"), errorText(error));
            return false;
        });
}

// Returns a reference into the shared state, valid only until the next enter(). Callers use it at
// once and do not keep it; without a key it throws std::logic_error.
const SecretKey &workingKey(const char *operation) {
    if (!self().key) {
        throw std::logic_error(std::string(operation) + " without a working key");
    }
    return *self().key;
}

}  // namespace

// Chooses the starting state. Without salt or verifier it is virgin, and the credential store is
// not even asked. Otherwise an entry whose key gives the stored verifier leads to ready, and a
// missing, unreadable or different one to recovery.
QFuture<void> SecurityService::init() {
    const std::optional<QString> salt = HiveService::getPbkdf2Salt();
    const std::optional<QString> hash = HiveService::getPasswordHash();
    if (!salt || !hash) {
        enter(SecurityState::virgin, std::nullopt);
        return QtFuture::makeReadyFuture();
    }
    return readKeyEntry().then(ui(), [expected = *hash](const std::optional<QString> &entry) {
        std::optional<SecretKey> key = entry ? keyFromEntry(*entry) : std::nullopt;
        if (key && Crypto::verifier(*key) == expected) {
            enter(SecurityState::ready, std::move(key));
        } else {
            enter(SecurityState::recovery, std::nullopt);
        }
    });
}

// Derives the key on a worker thread, then stores the data and enters ready on the user-interface
// thread. A failed write fails the returned future and leaves the state unchanged.
QFuture<void> SecurityService::setupPassword(const QString &password) {
    return QtConcurrent::run(
               [secret = SecretText(password)] { return deriveNewPasswordData(secret.text()); })
        .then(ui(), [](const NewPasswordData &data) { return adoptNewPasswordData(data); })
        .unwrap();
}

// Derives the key on the calling thread and blocks it for all iterations; verifyPasswordAsync()
// does the same work on a worker.
bool SecurityService::verifyPassword(const QString &password) {
    const std::optional<QString> salt = HiveService::getPbkdf2Salt();
    const std::optional<QString> hash = HiveService::getPasswordHash();
    if (!salt || !hash) {
        return false;
    }
    const SecretKey key =
        Crypto::deriveKey(password, decodeSalt(*salt), SecurityFormat::kPbkdf2Iterations);
    return Crypto::verifier(key) == *hash;
}

QFuture<bool> SecurityService::verifyPasswordAsync(const QString &password) {
    // Needs no thread context, since it only looks at the result and touches no shared state.
    return deriveStoredKey(password).then(
        [](const std::optional<SecretKey> &key) { return key.has_value(); });
}

// A wrong password gives false and changes nothing. A matching one restores the credential entry
// first, so that the next start can go straight to ready, and then unlocks.
QFuture<bool> SecurityService::recoverWithPassword(const QString &password) {
    return deriveStoredKey(password)
        .then(ui(),
              [](const std::optional<SecretKey> &key) {
                  if (!key) {
                      return QtFuture::makeReadyFuture(false);
                  }
                  const SecretKey matched = *key;
                  return writeKeyEntry(matched).then(ui(), [matched] {
                      enter(SecurityState::ready, matched);
                      return true;
                  });
              })
        .unwrap();
}

// Checks the old password, derives the new key, re-encrypts the memos and then replaces the
// password data. False means that the old password did not match and nothing was written; a
// storage failure comes back as a failed future instead.
QFuture<bool> SecurityService::changePassword(const QString &oldPassword,
                                              const QString &newPassword) {
    return deriveStoredKey(oldPassword)
        .then(ui(),
              [secret = SecretText(newPassword)](const std::optional<SecretKey> &oldKey) {
                  if (!oldKey) {
                      return QtFuture::makeReadyFuture(std::optional<KeyPair>());
                  }
                  const SecretKey old = *oldKey;
                  return QtConcurrent::run([old, secret] {
                      return std::optional<KeyPair>(
                          KeyPair{old, deriveNewPasswordData(secret.text())});
                  });
              })
        .unwrap()
        .then(ui(),
              [](const std::optional<KeyPair> &keys) {
                  // The future of moveToNewKey() carries no value, so success is turned into true
                  // here while a failure passes through.
                  return keys ? moveToNewKey(*keys).then([] { return true; })
                              : QtFuture::makeReadyFuture(false);
              })
        .unwrap();
}

QString SecurityService::encryptText(const QString &plainText) {
    return Crypto::encryptSegment(workingKey("encryptText"), plainText);
}

// Throws CryptoError when the segment is malformed or does not open under the working key, and
// std::logic_error when there is no key.
QString SecurityService::decryptText(const QString &segment) {
    return Crypto::decryptSegment(workingKey("decryptText"), segment);
}

// The state picks the dialog: setup when no password exists, verification in recovery mode when
// the key is missing. Only ready tries biometrics, because only then is there a key that a
// successful unlock can give access to.
QFuture<bool> SecurityService::authenticate(QPointer<QObject> context) {
    switch (self().state) {
        case SecurityState::virgin:
            return showDialog(context, [](PasswordPrompter &prompter, QObject *parent) {
                return prompter.promptSetup(parent);
            });
        case SecurityState::recovery:
            return verifyDialog(context, true);
        case SecurityState::ready:
            break;
    }
    return biometricUnlock()
        .then(ui(),
              [context](bool unlocked) {
                  // Anything but a biometric success falls back to the password dialog.
                  return unlocked ? QtFuture::makeReadyFuture(true) : verifyDialog(context, false);
              })
        .unwrap();
}

QFuture<void> SecurityService::importSecurityData(const QString &salt, const QString &passwordHash,
                                                  const std::optional<QString> &changedAt) {
    // With no local password there is nothing to protect, so the data is accepted whatever its
    // change time. It brings no key, hence recovery: the user has to enter the password that
    // belongs to it.
    if (self().state == SecurityState::virgin) {
        return storePasswordData(salt, passwordHash, changedAt).then(ui(), [] {
            enter(SecurityState::recovery, std::nullopt);
        });
    }
    const std::optional<QString> storedChangedAt = HiveService::getPasswordChangedAt();
    // Compares the times as texts, which orders them correctly while both have the same UTC ISO
    // form: "2024-05-01" sorts after "2024-04-30". A missing time on either side, or equal times,
    // counts as not newer and keeps the local password.
    const bool newer = changedAt && storedChangedAt && *changedAt > *storedChangedAt;
    if (!newer || HiveService::getPasswordHash() == passwordHash) {
        return QtFuture::makeReadyFuture();
    }
    return storePasswordData(salt, passwordHash, changedAt)
        .then(ui(),
              [] {
                  // The working key belongs to the replaced password, so it is dropped before the
                  // credential entry is removed.
                  enter(SecurityState::recovery, std::nullopt);
                  return removeKeyEntry();
              })
        .unwrap();
}

SecurityState SecurityService::state() {
    return self().state;
}

bool SecurityService::isUnlocked() {
    return self().key.has_value();
}

SecurityNotifier *SecurityService::notifier() {
    // Created on first use and kept for the life of the process. The first call may come from
    // another thread, so the object is moved to the application's thread, where continuations
    // bound to it must run.
    static SecurityNotifier *const instance = [] {
        auto *notifier = new SecurityNotifier;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            notifier->moveToThread(app->thread());
        }
        return notifier;
    }();
    return instance;
}

void SecurityService::setPasswordPrompter(std::shared_ptr<PasswordPrompter> prompter) {
    self().prompter = std::move(prompter);
}

// Clears only what is in memory; the stored password data and the credential entry stay, so a
// later init() can find them again.
void SecurityService::reset() {
    self().prompter.reset();
    enter(SecurityState::virgin, std::nullopt);
}
