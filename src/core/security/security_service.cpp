#include "core/security/security_service.h"

#include "core/journal/hive_service.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/biometrics.h"
#include "core/platform/credential_store.h"
#include "core/platform/platform_plugins.h"
#include "core/security/crypto.h"
#include "core/security/crypto_error.h"
#include "core/security/password_prompter.h"
#include "core/security/password_store.h"
#include "core/security/secret_text.h"
#include "core/security/security_format.h"
#include "core/security/security_notifier.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPromise>
#include <QRegularExpression>
#include <QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcSecurity, "tarno.security")

// Time the user-interface thread may spend on memos before it lets the event loop run
// again: well inside one frame.
constexpr qint64 kStoreSliceMs = 4;
// Memos handed to a worker at once for re-sealing.
constexpr qsizetype kResealBatch = 512;

// How far ahead of this device's clock a peer's password change time may lie (clock
// skew); a later one would win every comparison for as long as it stands.
constexpr qint64 kChangeTimeSkewSecs = 24 * 60 * 60;

}  // namespace

// What the service shares with its work under way, which may outlive it: continuations
// hold it, and the notifier in it is their context. Touched only on the user-interface
// thread.
struct SecurityService::State {
    State(HiveService &journal, PlatformPlugins &platform)
        : journal(journal), platform(platform), passwords(journal.settingsBox()) {}

    HiveService &journal;
    PlatformPlugins &platform;
    SecurityNotifier notifier;
    PasswordStore passwords;
    SecurityState state = SecurityState::virgin;
    std::optional<SecretKey> key;  // held exactly while the state is ready
    // Keys no longer in force that may still open segments: replaced ones, and during a
    // change the one being moved to. Kept in every state; segments fall back to them.
    QList<SecretKey> retiredKeys;
    std::shared_ptr<PasswordPrompter> prompter;
    std::function<bool()> unsyncedPeers;
    bool changing = false;     // a password change is moving memos; re-sealing waits
    bool resealing = false;    // a pass over old segments runs
    bool resealAgain = false;  // ... and another was asked for meanwhile
    std::shared_ptr<QPromise<void>> resealIdle;  // finished when passes stop
    bool credentialStoreFailed = false;
    bool serviceGone = false;  // background passes end early, and no dialog opens
};

namespace {

using Shared = std::shared_ptr<SecurityService::State>;

// Continuations run on the thread of this object: the user-interface thread. Each one
// holds `s`, even when it reads nothing from it, so that its context outlives it.
QObject *ui(const Shared &s) {
    return &s->notifier;
}

QFuture<void> startResealing(const Shared &s);

void diagnose(const QString &operation, const QString &error) {
    qCWarning(lcSecurity).noquote()
        << "[SecurityService]" << operation + QStringLiteral(": ") + error;
}

QString errorText(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

void enter(const Shared &s, SecurityState state, std::optional<SecretKey> key) {
    if (!key) {
        Crypto::forgetKeys();
    }
    s->key = std::move(key);
    if (s->state != state) {
        s->state = state;
        Q_EMIT s->notifier.stateChanged(state);
    }
}

QString nowUtcText() {
    return DateTime::nowUtc().toIsoString();
}

// Finishes when every future has; fails with the first failure among them.
QFuture<void> allOf(const Shared &s, QList<QFuture<void>> futures) {
    return QtFuture::whenAll(futures.begin(), futures.end())
        .then(ui(s), [s](const QList<QFuture<void>> &done) {
            for (QFuture<void> future : done) {
                future.waitForFinished();  // rethrows the failure of a write
            }
        });
}

// Salt and verifier of one key.
struct PasswordRecord {
    QString salt;
    QString hash;
};

QList<PasswordRecord> retiredRecords(const Shared &s) {
    QList<PasswordRecord> records;
    const QJsonArray array =
        QJsonDocument::fromJson(s->passwords.getRetiredPasswords().value_or(QString()).toUtf8())
            .array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        records.append({object.value(QStringLiteral("salt")).toString(),
                        object.value(QStringLiteral("hash")).toString()});
    }
    return records;
}

QString encodeRecords(const QList<PasswordRecord> &records) {
    QJsonArray array;
    for (const PasswordRecord &record : records) {
        array.append(QJsonObject{{QStringLiteral("salt"), record.salt},
                                 {QStringLiteral("hash"), record.hash}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool hasRecord(const QList<PasswordRecord> &records, const QString &hash) {
    return std::any_of(records.begin(), records.end(),
                       [&hash](const PasswordRecord &record) { return record.hash == hash; });
}

void retireKey(const Shared &s, const SecretKey &key) {
    QList<SecretKey> &retired = s->retiredKeys;
    const QString hash = Crypto::verifier(key);
    if (std::none_of(retired.begin(), retired.end(),
                     [&hash](const SecretKey &k) { return Crypto::verifier(k) == hash; })) {
        retired.append(key);
    }
}

// The retired key that `hash` verifies, taken out of the retired keys.
std::optional<SecretKey> takeRetiredKey(const Shared &s, const QString &hash) {
    QList<SecretKey> &retired = s->retiredKeys;
    for (qsizetype i = 0; i < retired.size(); ++i) {
        if (Crypto::verifier(retired[i]) == hash) {
            return retired.takeAt(i);
        }
    }
    return std::nullopt;
}

// A credential-store call failed: logged, and remembered for the user to be told that
// the key cannot be kept between starts.
void storeFailed(const Shared &s, const QString &operation, const std::exception &error) {
    diagnose(operation, errorText(error));
    if (!std::exchange(s->credentialStoreFailed, true)) {
        Q_EMIT s->notifier.credentialStoreFailed();
    }
}

// Credential-store calls never fail for the caller: a failing read is a missing
// entry, failing writes are ignored (with a diagnostic line).
template <typename Call>
QFuture<void> ignoringFailure(const Shared &s, const QString &operation, Call call) {
    QFuture<void> future;
    try {
        future = call();
    } catch (const std::exception &error) {
        storeFailed(s, operation, error);
        return QtFuture::makeReadyFuture();
    }
    return future.onFailed(
        ui(s), [s, operation](const std::exception &error) { storeFailed(s, operation, error); });
}

QFuture<std::optional<QString>> readEntry(const Shared &s, const QString &entry) {
    const QString operation = QStringLiteral("read key entry");
    QFuture<std::optional<QString>> future;
    try {
        future = s->platform.credentialStore().read(entry);
    } catch (const std::exception &error) {
        storeFailed(s, operation, error);
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    return future.onFailed(ui(s), [s, operation](const std::exception &error) {
        storeFailed(s, operation, error);
        return std::optional<QString>();
    });
}

// Base64 of each key, one a line; the caller wipes the text.
QByteArray encodeKeys(const QList<SecretKey> &keys) {
    QByteArray encoded;
    for (const SecretKey &key : keys) {
        QByteArray line = key.toBase64();
        if (!encoded.isEmpty()) {
            encoded.append('\n');
        }
        encoded.append(line);
        SecretText::wipe(line);
    }
    return encoded;
}

QFuture<void> writeEntry(const Shared &s, const QString &operation, const QString &entry,
                         const QList<SecretKey> &keys) {
    return ignoringFailure(s, operation, [&s, &entry, &keys] {
        QByteArray encoded = encodeKeys(keys);
        QString value = QString::fromLatin1(encoded);
        SecretText::wipe(encoded);
        QFuture<void> written = s->platform.credentialStore().write(entry, value);
        // A store that keeps the text shares it and is left its copy.
        SecretText::wipe(value);
        return written;
    });
}

QFuture<void> writeKeyEntry(const Shared &s, const SecretKey &key) {
    return writeEntry(s, QStringLiteral("write key entry"),
                      SecurityFormat::keyEntry(s->journal.directory()), {key});
}

QFuture<void> writeRetiredKeys(const Shared &s) {
    return writeEntry(s, QStringLiteral("write retired keys"),
                      SecurityFormat::retiredKeysEntry(s->journal.directory()), s->retiredKeys);
}

// The keys of an entry: one Base64 key a line; lines that are not a key add none. Overwrites
// the entry text once decoded: the store hands out a copy of its own.
QList<SecretKey> keysFromEntry(const std::optional<QString> &entry) {
    QList<SecretKey> keys;
    if (!entry) {
        return keys;
    }
    for (QStringView line : QStringView(*entry).split(u'\n', Qt::SkipEmptyParts)) {
        QByteArray latin1 = line.toLatin1();
        QByteArray decoded = QByteArray::fromBase64(latin1);
        SecretText::wipe(latin1);
        if (std::optional<SecretKey> key = SecretKey::fromBytes(decoded)) {
            keys.append(*key);
        }
        SecretText::wipe(decoded);
    }
    SecretText::overwrite(*entry);
    return keys;
}

QByteArray decodeSalt(const QString &text) {
    return QByteArray::fromBase64(text.toLatin1());
}

// Standard Base64 with padding of exactly 32 bytes: a salt or a verifier.
bool isBase64Of32Bytes(const QString &text) {
    if (text.size() != 44) {
        return false;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32 &&
           QString::fromLatin1(decoded.decoded.toBase64()) == text;
}

// A change time as this system writes it: UTC, milliseconds, optional microseconds.
// Invalid for any other text.
DateTime parseChangeTime(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z$)"));
    if (!form.match(text).hasMatch()) {
        return {};
    }
    return DateTime::parseIso(text).value_or(DateTime());
}

bool isFarAhead(const DateTime &time) {
    return DateTime::nowUtc().addSecs(kChangeTimeSkewSecs).isBefore(time);
}

// The key of `password` under the stored salt when it matches the stored verifier,
// derived on a worker thread. None when no password is set, the password is wrong,
// or the password data changed while the key was being derived.
QFuture<std::optional<SecretKey>> deriveStoredKey(const Shared &s, const QString &password) {
    const std::optional<QString> salt = s->passwords.getPbkdf2Salt();
    const std::optional<QString> hash = s->passwords.getPasswordHash();
    if (!salt || !hash) {
        return QtFuture::makeReadyFuture(std::optional<SecretKey>());
    }
    const QString expected = *hash;
    return QtConcurrent::run([secret = SecretText(password), saltBytes = decodeSalt(*salt),
                              expected] {
               SecretKey key =
                   Crypto::deriveKey(secret.text(), saltBytes, SecurityFormat::kPbkdf2Iterations);
               return Crypto::verifier(key) == expected ? std::optional<SecretKey>(key)
                                                        : std::optional<SecretKey>();
           })
        .then(ui(s), [s, expected](std::optional<SecretKey> key) {
            return s->passwords.getPasswordHash() == expected ? key : std::optional<SecretKey>();
        });
}

struct NewPasswordData {
    QByteArray salt;
    SecretKey key;
};

NewPasswordData deriveNewPasswordData(const QString &password) {
    NewPasswordData data{Crypto::randomBytes(SecurityFormat::kSaltBytes), {}};
    data.key = Crypto::deriveKey(password, data.salt, SecurityFormat::kPbkdf2Iterations);
    return data;
}

// Makes `salt` and `hash` the password data in force, in one settings write. A key held
// until now is retired, never dropped: segments sealed under it keep opening. Then the
// credential entries, and only then the working key: `key` when given, else a retired
// key that the new verifier matches; without either the device is in recovery.
QFuture<void> replacePasswordData(const Shared &s, const QString &salt, const QString &hash,
                                  const std::optional<QString> &changedAt,
                                  std::optional<SecretKey> key) {
    const std::optional<SecretKey> held = s->key;
    QList<PasswordRecord> records = retiredRecords(s);
    const qsizetype before = records.size();
    records.removeIf([&hash](const PasswordRecord &record) { return record.hash == hash; });
    const bool retiring = held && Crypto::verifier(*held) != hash;
    if (retiring && !hasRecord(records, Crypto::verifier(*held))) {
        records.append({s->passwords.getPbkdf2Salt().value_or(QString()), Crypto::verifier(*held)});
    }
    PasswordStore::SecurityData data{salt, hash, changedAt, std::nullopt};
    if (retiring || records.size() != before) {
        data.retiredPasswords = encodeRecords(records);
    }
    return s->passwords.setSecurityData(data)
        .then(ui(s),
              [s, held, retiring, hash, key]() mutable {
                  if (retiring) {
                      retireKey(s, *held);
                  }
                  const std::optional<SecretKey> known = takeRetiredKey(s, hash);
                  if (!key) {
                      key = known;
                  }
                  QFuture<void> written =
                      retiring || known ? writeRetiredKeys(s) : QtFuture::makeReadyFuture();
                  return written
                      .then(ui(s),
                            [s, key] {
                                return key ? writeKeyEntry(s, *key) : QtFuture::makeReadyFuture();
                            })
                      .unwrap()
                      .then(ui(s), [s, key] { return key; });
              })
        .unwrap()
        .then(ui(s), [s](const std::optional<SecretKey> &key) {
            enter(s, key ? SecurityState::ready : SecurityState::recovery, key);
            startResealing(s);
        });
}

// The plain text of `segment` under the first of `keys` that opens it.
std::optional<QString> openWithAny(const QList<SecretKey> &keys, const QString &segment) {
    for (const SecretKey &key : keys) {
        try {
            return Crypto::decryptSegment(key, segment);
        } catch (const CryptoError &) {
        }
    }
    return std::nullopt;
}

// A pass that moves segments to `target` from any of `others`.
struct ResealJob {
    SecretKey target;
    QList<SecretKey> others;
    QStringList ids;
    // A background pass ends early once `target` is no longer the working key or a
    // password change starts.
    bool background = false;
};

bool jobStillWanted(const Shared &s, const ResealJob &job) {
    return !job.background || (!s->serviceGone && !s->changing && s->key &&
                               Crypto::verifier(*s->key) == Crypto::verifier(job.target));
}

// `memo` with each segment that opens under one of the job's other keys, and not under
// its target, sealed again under the target; none when no segment moves. A segment that
// opens under no known key is carried over: it was unreadable before and stays so.
std::optional<Memo> resealed(Memo memo, const ResealJob &job) {
    bool moved = false;
    for (QString &segment : memo.encryptedSegments) {
        if (segment.count(SecurityFormat::kSegmentSeparator) != 1 ||
            openWithAny({job.target}, segment)) {
            continue;
        }
        if (const std::optional<QString> plain = openWithAny(job.others, segment)) {
            segment = Crypto::encryptSegment(job.target, *plain);
            moved = true;
        }
    }
    return moved ? std::optional<Memo>(std::move(memo)) : std::nullopt;
}

// One memo as it was read and as it is to be saved.
struct ResealedMemo {
    Memo read;
    Memo moved;
};

// Saves the re-sealed memos from `from` in slices that keep the user-interface thread
// free. Each memo is read afresh just before it is saved, in the same turn of the event
// loop: one that an edit or sync changed after it was read is sealed again as it is
// now, never overwritten, and one deleted or tombstoned meanwhile is left alone. A
// failed save fails the pass.
QFuture<void> saveResealed(const Shared &s, std::shared_ptr<const ResealJob> job,
                           std::shared_ptr<const QList<ResealedMemo>> batch, qsizetype from) {
    if (!jobStillWanted(s, *job)) {
        return QtFuture::makeReadyFuture();
    }
    QElapsedTimer clock;
    clock.start();
    QList<QFuture<void>> slice;
    qsizetype next = from;
    while (next < batch->size() && clock.elapsed() < kStoreSliceMs) {
        const ResealedMemo &entry = batch->at(next);
        ++next;
        const std::optional<Memo> now = s->journal.getMemoById(entry.read.id);
        if (!now || s->journal.isTombstoned(entry.read.id)) {
            continue;
        }
        if (*now == entry.read) {
            slice.append(s->journal.updateMemo(entry.moved));
        } else if (std::optional<Memo> moved = resealed(*now, *job)) {
            slice.append(s->journal.updateMemo(std::move(*moved)));
        }
    }
    QFuture<void> saved = allOf(s, std::move(slice));
    if (next >= batch->size()) {
        return saved;
    }
    return saved.then(ui(s), [s, job, batch, next] { return saveResealed(s, job, batch, next); })
        .unwrap();
}

// Goes through job->ids from `from`: a slice of memos is read on the user-interface
// thread, sealed again on a worker (opening and sealing is most of the cost), and saved
// back in slices.
QFuture<void> resealMemos(const Shared &s, std::shared_ptr<const ResealJob> job, qsizetype from) {
    if (!jobStillWanted(s, *job)) {
        return QtFuture::makeReadyFuture();
    }
    QElapsedTimer clock;
    clock.start();
    QList<Memo> read;
    qsizetype next = from;
    while (next < job->ids.size() && read.size() < kResealBatch &&
           clock.elapsed() < kStoreSliceMs) {
        const QString &id = job->ids.at(next);
        ++next;
        std::optional<Memo> memo = s->journal.getMemoById(id);
        if (memo && !memo->encryptedSegments.isEmpty() && !s->journal.isTombstoned(id)) {
            read.append(std::move(*memo));
        }
    }
    return QtConcurrent::run([job, read = std::move(read)] {
               auto batch = std::make_shared<QList<ResealedMemo>>();
               for (const Memo &memo : read) {
                   if (std::optional<Memo> moved = resealed(memo, *job)) {
                       batch->append({memo, std::move(*moved)});
                   }
               }
               return std::shared_ptr<const QList<ResealedMemo>>(std::move(batch));
           })
        .then(ui(s),
              [s, job, next](const std::shared_ptr<const QList<ResealedMemo>> &batch) {
                  return saveResealed(s, job, batch, 0)
                      .then(ui(s),
                            [s, job, next] {
                                return next < job->ids.size() ? resealMemos(s, job, next)
                                                              : QtFuture::makeReadyFuture();
                            })
                      .unwrap();
              })
        .unwrap();
}

void finishResealing(const Shared &s) {
    s->resealing = false;
    const std::shared_ptr<QPromise<void>> idle = std::move(s->resealIdle);
    idle->finish();
}

// One pass over every memo, and one more when asked for meanwhile.
void runResealPass(const Shared &s) {
    s->resealAgain = false;
    if (!s->key || s->retiredKeys.isEmpty() || s->changing) {
        finishResealing(s);
        return;
    }
    auto job = std::make_shared<ResealJob>();
    job->target = *s->key;
    job->others = s->retiredKeys;
    job->ids = s->journal.getAllMemoIds();
    job->background = true;
    resealMemos(s, std::move(job), 0)
        .onFailed(ui(s),
                  [s](const std::exception &error) {
                      diagnose(QStringLiteral("reseal old segments"), errorText(error));
                  })
        .then(ui(s), [s] {
            if (s->resealAgain) {
                runResealPass(s);
            } else {
                finishResealing(s);
            }
        });
}

QFuture<void> startResealing(const Shared &s) {
    if (s->resealing) {
        s->resealAgain = true;
        return s->resealIdle->future();
    }
    if (!s->key || s->retiredKeys.isEmpty() || s->changing) {
        return QtFuture::makeReadyFuture();
    }
    s->resealing = true;
    s->resealIdle = std::make_shared<QPromise<void>>();
    s->resealIdle->start();
    QFuture<void> idle = s->resealIdle->future();
    runResealPass(s);
    return idle;
}

struct KeyPair {
    SecretKey oldKey;
    NewPasswordData next;
};

// Recoverable at every point: the new key's salt and verifier are stored, with the
// retired ones, before any memo is sealed under it, and the key itself goes to the
// credential store beside the retired keys. Then the memos move one by one; then one
// settings write makes the new data the one in force and retires the old. Memos saved
// meanwhile are sealed under the working key of their moment, which stays known, and
// the pass after the change moves them too.
QFuture<void> moveToNewKey(const Shared &s, const KeyPair &pair) {
    s->changing = true;
    const QString newSalt = QString::fromLatin1(pair.next.salt.toBase64());
    const QString newHash = Crypto::verifier(pair.next.key);
    QList<PasswordRecord> records = retiredRecords(s);
    if (!hasRecord(records, newHash)) {
        records.append({newSalt, newHash});
    }
    PasswordStore::SecurityData pending;
    pending.retiredPasswords = encodeRecords(records);
    QFuture<void> moved;
    try {
        moved = s->passwords.setSecurityData(pending);
    } catch (...) {
        s->changing = false;
        throw;
    }
    return moved
        .then(ui(s),
              [s, pair] {
                  retireKey(s, pair.next.key);
                  return writeRetiredKeys(s);
              })
        .unwrap()
        .then(ui(s),
              [s, pair] {
                  auto job = std::make_shared<ResealJob>();
                  job->target = pair.next.key;
                  job->others = s->retiredKeys;
                  job->others.prepend(pair.oldKey);
                  job->ids = s->journal.getAllMemoIds();
                  return resealMemos(s, std::move(job), 0);
              })
        .unwrap()
        .then(ui(s),
              [s, pair, newSalt, newHash] {
                  return replacePasswordData(s, newSalt, newHash, nowUtcText(), pair.next.key);
              })
        .unwrap()
        .then(ui(s),
              [s] {
                  s->changing = false;
                  startResealing(s);
              })
        // After a failure the disk is likely full: what moved goes back on the next start.
        .onFailed(ui(s), [s](const std::exception &) {
            s->changing = false;
            throw;  // called while the failure is handled: the caller sees it
        });
}

QFuture<bool> showDialog(const Shared &s, const QPointer<QObject> &context,
                         const std::function<QFuture<bool>(PasswordPrompter &, QObject *)> &show) {
    // The prompter's dialogs work with the service.
    if (context.isNull() || s->serviceGone) {
        return QtFuture::makeReadyFuture(false);
    }
    const std::shared_ptr<PasswordPrompter> prompter = s->prompter;
    if (!prompter) {
        diagnose(QStringLiteral("authenticate"), QStringLiteral("no password prompter registered"));
        return QtFuture::makeReadyFuture(false);
    }
    return show(*prompter, context.data());
}

QFuture<bool> verifyDialog(const Shared &s, const QPointer<QObject> &context, bool isRecovery) {
    return showDialog(s, context, [isRecovery](PasswordPrompter &prompter, QObject *parent) {
        return prompter.promptVerify(parent, isRecovery);
    });
}

// True only when biometric or device authentication succeeded; every failure, a
// cancel included, is false so that the password dialog follows.
QFuture<bool> biometricUnlock(const Shared &s) {
    QFuture<bool> available;
    try {
        available = s->platform.biometrics().isAvailable();
    } catch (const std::exception &error) {
        diagnose(QStringLiteral("biometrics"), errorText(error));
        return QtFuture::makeReadyFuture(false);
    }
    return available
        .then(ui(s),
              [s](bool isAvailable) {
                  if (!isAvailable) {
                      return QtFuture::makeReadyFuture(Biometrics::Result::unavailable);
                  }
                  return s->platform.biometrics().authenticate(
                      AppLocalizations::current().securityAuthReason());
              })
        .unwrap()
        .then(ui(s),
              [s](Biometrics::Result result) { return result == Biometrics::Result::success; })
        .onFailed(ui(s), [s](const std::exception &error) {
            diagnose(QStringLiteral("biometrics"), errorText(error));
            return false;
        });
}

const SecretKey &workingKey(const Shared &s, const char *operation) {
    if (!s->key) {
        throw std::logic_error(std::string(operation) + " without a working key");
    }
    return *s->key;
}

}  // namespace

SecurityService::SecurityService(HiveService &journal, PlatformPlugins &platform)
    : m_state(std::make_shared<State>(journal, platform)) {}

SecurityService::~SecurityService() {
    m_state->serviceGone = true;
}

QFuture<void> SecurityService::init() {
    const Shared &s = m_state;
    const std::optional<QString> salt = s->passwords.getPbkdf2Salt();
    const std::optional<QString> hash = s->passwords.getPasswordHash();
    if (!salt || !hash) {
        enter(s, SecurityState::virgin, std::nullopt);
        return QtFuture::makeReadyFuture();
    }
    const QString directory = s->journal.directory();
    QList<QFuture<std::optional<QString>>> reads{
        readEntry(s, SecurityFormat::keyEntry(directory)),
        readEntry(s, SecurityFormat::kCredentialKey),
        readEntry(s, SecurityFormat::retiredKeysEntry(directory)),
    };
    return QtFuture::whenAll(reads.begin(), reads.end())
        .then(ui(s),
              [s, expected = *hash](const QList<QFuture<std::optional<QString>>> &done) {
                  // Every key found is sorted by the verifier it matches, whichever entry held
                  // it: a write cut short between entries loses nothing.
                  const QList<SecretKey> own = keysFromEntry(done[0].result());
                  QList<SecretKey> found = own;
                  found.append(keysFromEntry(done[1].result()));
                  found.append(keysFromEntry(done[2].result()));
                  const QList<PasswordRecord> records = retiredRecords(s);
                  std::optional<SecretKey> working;
                  s->retiredKeys.clear();
                  for (const SecretKey &key : found) {
                      const QString verifier = Crypto::verifier(key);
                      if (verifier == expected) {
                          working = working.value_or(key);
                      } else if (hasRecord(records, verifier)) {
                          retireKey(s, key);
                      }
                  }
                  const bool ownEntryHeldIt =
                      working &&
                      std::any_of(own.begin(), own.end(), [&expected](const SecretKey &k) {
                          return Crypto::verifier(k) == expected;
                      });
                  QFuture<void> moved = working && !ownEntryHeldIt ? writeKeyEntry(s, *working)
                                                                   : QtFuture::makeReadyFuture();
                  enter(s, working ? SecurityState::ready : SecurityState::recovery, working);
                  startResealing(s);
                  return moved;
              })
        .unwrap();
}

QFuture<void> SecurityService::setupPassword(const QString &password) {
    const Shared &s = m_state;
    return QtConcurrent::run(
               [secret = SecretText(password)] { return deriveNewPasswordData(secret.text()); })
        .then(ui(s),
              [s](const NewPasswordData &data) {
                  return replacePasswordData(s, QString::fromLatin1(data.salt.toBase64()),
                                             Crypto::verifier(data.key), nowUtcText(), data.key);
              })
        .unwrap();
}

bool SecurityService::needsSyncBeforeSetup() const {
    return m_state->state == SecurityState::virgin && m_state->unsyncedPeers &&
           m_state->unsyncedPeers();
}

void SecurityService::setUnsyncedPeersCheck(std::function<bool()> check) {
    m_state->unsyncedPeers = std::move(check);
}

bool SecurityService::verifyPassword(const QString &password) const {
    const Shared &s = m_state;
    const std::optional<QString> salt = s->passwords.getPbkdf2Salt();
    const std::optional<QString> hash = s->passwords.getPasswordHash();
    if (!salt || !hash) {
        return false;
    }
    const SecretKey key =
        Crypto::deriveKey(password, decodeSalt(*salt), SecurityFormat::kPbkdf2Iterations);
    return Crypto::verifier(key) == *hash;
}

QFuture<bool> SecurityService::verifyPasswordAsync(const QString &password) {
    return deriveStoredKey(m_state, password).then([](const std::optional<SecretKey> &key) {
        return key.has_value();
    });
}

QFuture<bool> SecurityService::recoverWithPassword(const QString &password) {
    const Shared &s = m_state;
    return deriveStoredKey(s, password)
        .then(ui(s),
              [s](const std::optional<SecretKey> &key) {
                  if (!key) {
                      return QtFuture::makeReadyFuture(false);
                  }
                  const SecretKey matched = *key;
                  return writeKeyEntry(s, matched).then(ui(s), [s, matched] {
                      enter(s, SecurityState::ready, matched);
                      startResealing(s);
                      return true;
                  });
              })
        .unwrap();
}

QFuture<bool> SecurityService::changePassword(const QString &oldPassword,
                                              const QString &newPassword) {
    const Shared &s = m_state;
    if (s->changing) {
        return QtFuture::makeReadyFuture(false);
    }
    return deriveStoredKey(s, oldPassword)
        .then(ui(s),
              [s, secret = SecretText(newPassword)](const std::optional<SecretKey> &oldKey) {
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
        .then(ui(s),
              [s](const std::optional<KeyPair> &keys) {
                  return keys && !s->changing ? moveToNewKey(s, *keys).then([] { return true; })
                                              : QtFuture::makeReadyFuture(false);
              })
        .unwrap();
}

QString SecurityService::encryptText(const QString &plainText) const {
    return Crypto::encryptSegment(workingKey(m_state, "encryptText"), plainText);
}

QString SecurityService::decryptText(const QString &segment) const {
    const Shared &s = m_state;
    const SecretKey &key = workingKey(s, "decryptText");
    try {
        return Crypto::decryptSegment(key, segment);
    } catch (const CryptoError &) {
        if (std::optional<QString> plain = openWithAny(s->retiredKeys, segment)) {
            return *plain;
        }
        throw;
    }
}

QFuture<void> SecurityService::resealOldSegments() {
    return startResealing(m_state);
}

QFuture<bool> SecurityService::authenticate(QPointer<QObject> context) {
    const Shared &s = m_state;
    switch (s->state) {
        case SecurityState::virgin:
            if (needsSyncBeforeSetup()) {
                return showDialog(s, context, [](PasswordPrompter &prompter, QObject *parent) {
                    return prompter.promptSyncFirst(parent).then([] { return false; });
                });
            }
            return showDialog(s, context, [](PasswordPrompter &prompter, QObject *parent) {
                return prompter.promptSetup(parent);
            });
        case SecurityState::recovery:
            return verifyDialog(s, context, true);
        case SecurityState::ready:
            break;
    }
    return biometricUnlock(s)
        .then(ui(s),
              [s, context](bool unlocked) {
                  return unlocked ? QtFuture::makeReadyFuture(true)
                                  : verifyDialog(s, context, false);
              })
        .unwrap();
}

QFuture<void> SecurityService::importSecurityData(const QString &salt, const QString &passwordHash,
                                                  const std::optional<QString> &changedAt) {
    const Shared &s = m_state;
    const DateTime incoming = changedAt ? parseChangeTime(*changedAt) : DateTime();
    QString refusal;
    if (!isBase64Of32Bytes(salt)) {
        refusal = QStringLiteral("salt is not 32 bytes of Base64");
    } else if (!isBase64Of32Bytes(passwordHash)) {
        refusal = QStringLiteral("verifier is not 32 bytes of Base64");
    } else if (changedAt && !incoming.isValid()) {
        refusal = QStringLiteral("change time \"%1\" is malformed").arg(*changedAt);
    } else if (changedAt && isFarAhead(incoming)) {
        refusal = QStringLiteral("change time %1 lies in the future").arg(*changedAt);
    }
    if (!refusal.isEmpty()) {
        diagnose(QStringLiteral("importSecurityData"), QStringLiteral("refused: ") + refusal);
        return QtFuture::makeReadyFuture();
    }
    if (s->state != SecurityState::virgin) {
        const std::optional<QString> storedText = s->passwords.getPasswordChangedAt();
        if (!changedAt || !storedText || s->passwords.getPasswordHash() == passwordHash) {
            return QtFuture::makeReadyFuture();
        }
        // A stored time that is malformed or far ahead came from a peer before such
        // times were refused; it must not hold off every later change.
        const DateTime stored = parseChangeTime(*storedText);
        if (stored.isValid() && !isFarAhead(stored) && !stored.isBefore(incoming)) {
            return QtFuture::makeReadyFuture();
        }
    }
    return replacePasswordData(s, salt, passwordHash, changedAt, std::nullopt);
}

SecurityState SecurityService::state() const {
    return m_state->state;
}

bool SecurityService::isUnlocked() const {
    return m_state->key.has_value();
}

bool SecurityService::hasCredentialStoreFailed() const {
    return m_state->credentialStoreFailed;
}

SecurityNotifier *SecurityService::notifier() const {
    return &m_state->notifier;
}

PasswordStore &SecurityService::passwords() {
    return m_state->passwords;
}

void SecurityService::setPasswordPrompter(std::shared_ptr<PasswordPrompter> prompter) {
    m_state->prompter = std::move(prompter);
}
