/*
 * Exercises the life of a password-derived key in SecurityService: setup, start-up with a stored
 * key, recovery, password change, import of password data, and the prompts of authentication. The
 * usual path is setUpPassword() or installKey(), then memos with segments sealed by encryptText(),
 * then the operation in question, and last a look at the stores. restart() replaces the service
 * while hive, settings and credential store stay, so what holds after it must have come from
 * storage. Three parameterized suites run one body each over a table: failing writes, imported
 * data and authentication situations.
 */
#include "core/security/security_service.h"

#include "core/journal/memo_change_notifier.h"
#include "core/security/crypto.h"
#include "core/security/crypto_error.h"
#include "core/security/password_prompter.h"
#include "core/security/password_store.h"
#include "core/security/security_format.h"
#include "core/security/security_notifier.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/peer_directory.h"
#include "support/file_size_limit.h"
#include "support/security_test_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>

namespace {

// Default of setUpPassword() and the old password wherever a change is tested. The near miss in
// the setup test differs from it only in the case of the last letter.
const QString kPassword = QStringLiteral("correct horse");

QString base64(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64());
}
QString base64(const SecretKey &key) {
    return QString::fromLatin1(key.toBase64());
}
SecretKey randomKey() {
    // Exactly kSize bytes are requested, so the optional is dereferenced without a check.
    return *SecretKey::fromBytes(Crypto::randomBytes(SecretKey::kSize));
}
// Text that yields no key gives a default SecretKey instead of stopping here. A missing or broken
// credential entry therefore shows up later, in the expectations that try to open segments.
SecretKey keyFromBase64(const QString &text) {
    return SecretKey::fromBytes(QByteArray::fromBase64(text.toLatin1())).value_or(SecretKey());
}
// A wrong key and a wrong plaintext both count as not opening: CryptoError becomes false, and so
// does any other text. Exceptions of other types pass through and fail the test.
bool opensUnder(const SecretKey &key, const QString &segment, const QString &text) {
    try {
        return Crypto::decryptSegment(key, segment) == text;
    } catch (const CryptoError &) {
        return false;
    }
}

// Answers with futures that are already finished, so authenticate() never waits for a dialog. The
// calls are recorded in order, which lets a test check both which prompt appeared and that no
// other did.
class FakePrompter : public PasswordPrompter {
public:
    QFuture<bool> promptSetup(QObject *) override {
        calls.append(QStringLiteral("setup"));
        return QtFuture::makeReadyFuture(answer);
    }
    QFuture<bool> promptVerify(QObject *, bool isRecovery) override {
        // Recovery is recorded under its own name, because the two kinds of verification differ
        // only in this flag.
        calls.append(isRecovery ? QStringLiteral("verify-recovery") : QStringLiteral("verify"));
        return QtFuture::makeReadyFuture(answer);
    }
    QFuture<void> promptSyncFirst(QObject *) override {
        calls.append(QStringLiteral("syncFirst"));
        return QtFuture::makeReadyFuture();
    }
    // Shared by the setup and verify prompts, and read when the prompt is called, so a test has to
    // set it before authenticate(). The sync prompt carries no answer.
    bool answer = true;
    QStringList calls;
};

class SecurityServiceTest : public ::testing::Test {
protected:
    SecurityServiceTest() { testApplication(); }

    // Works from the virgin state and from recovery alike. A failed ASSERT leaves only this
    // helper, not the calling test, so the caller's later expectations still run.
    void setUpPassword(const QString &password = kPassword) {
        await(fixture.security->setupPassword(password));
        ASSERT_EQ(fixture.security->state(), SecurityState::ready);
    }
    // Password data for a random key, without the cost of deriving one, and the key in
    // the credential store: after init the device is ready with it.
    SecretKey installKey(const QString &changedAt) {
        const SecretKey key = randomKey();
        // The salt is random and has no relation to the key, so a test built on this data can't
        // unlock by typing a password. Only the verifier ties the data to the key.
        await(fixture.security->passwords().setSecurityData(
            {base64(Crypto::randomBytes(32)), Crypto::verifier(key), changedAt, std::nullopt}));
        // Password data and entry must both be in place before restart(), because init() compares
        // the stored key with the verifier to choose between ready and recovery.
        fixture.credentials->entries.insert(keyEntry(), base64(key));
        restart();
        return key;
    }
    // The name depends on the data directory, so it stays the same across restart() and differs
    // for a hive opened elsewhere.
    QString keyEntry() const { return SecurityFormat::keyEntry(fixture.dir.path()); }
    // A restart: the key held in memory is gone, the stores keep what they hold.
    void restart() {
        // What a test set on the former instance, such as the prompter, is gone with it and has to
        // be set again after a restart.
        fixture.security = std::make_unique<SecurityService>(fixture.hive, fixture.platform);
        await(fixture.security->init());
    }
    // The memo starts without an updatedAt. The password change tests rely on this: a value there
    // later means that the change saved the memo again.
    Memo storedMemo(const QString &id, const QStringList &segments) {
        const DateTime now = DateTime::now();
        Memo memo(id, now, now, QStringLiteral("memo ") + id, now);
        memo.encryptedSegments = segments;
        await(fixture.hive.addMemo(memo));
        return memo;
    }

    SecurityFixture fixture;
};

}  // namespace

// Without password data, checking or changing a password simply answers false, whereas sealing or
// opening text without a key breaks a precondition and throws std::logic_error.
TEST_F(SecurityServiceTest, freshInstallation_isVirginAndRefusesPasswords) {
    await(fixture.security->init());
    EXPECT_EQ(fixture.security->state(), SecurityState::virgin);
    EXPECT_FALSE(fixture.security->isUnlocked());
    EXPECT_FALSE(fixture.security->verifyPassword(kPassword));
    EXPECT_FALSE(await(fixture.security->changePassword(kPassword, QStringLiteral("other"))));
    EXPECT_THROW(fixture.security->encryptText(QStringLiteral("x")), std::logic_error);
    EXPECT_THROW(fixture.security->decryptText(QStringLiteral("a:b")), std::logic_error);
}

TEST_F(SecurityServiceTest, setupPassword_storesPasswordDataAndKeyAndUnlocks) {
    // Connected before setup, so the count of exactly 1 means that the new state is announced
    // once, not once for each piece that is stored.
    QSignalSpy changed(fixture.security->notifier(), &SecurityNotifier::stateChanged);
    setUpPassword();
    EXPECT_TRUE(fixture.security->isUnlocked());
    EXPECT_EQ(changed.count(), 1);

    // A missing value turns into an empty string, so the size expectations below fail cleanly
    // instead of an empty optional being dereferenced.
    const QString salt = fixture.security->passwords().getPbkdf2Salt().value_or(QString());
    const QString hash = fixture.security->passwords().getPasswordHash().value_or(QString());
    // 32 bytes make 44 Base64 characters: 11 groups of up to 3 bytes, 4 characters each, the last
    // group padded. The hash below has the same size because a SHA-256 digest is 32 bytes too.
    EXPECT_EQ(salt.size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(salt.toLatin1()).size(), SecurityFormat::kSaltBytes);
    EXPECT_EQ(hash.size(), 44);
    // The trailing Z is required, and three or six fraction digits are accepted: a time ending in
    // .123Z or .123456Z matches, one without Z does not. importSecurityData() refuses a stamp in
    // local time, so the device's own stamp has to be in UTC.
    const QRegularExpression utcMillis(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z$)"));
    EXPECT_TRUE(
        utcMillis.match(fixture.security->passwords().getPasswordChangedAt().value_or(QString()))
            .hasMatch());

    const QByteArray key =
        QByteArray::fromBase64(fixture.credentials->entries.value(keyEntry()).toLatin1());
    ASSERT_EQ(key.size(), SecurityFormat::kKeyBytes);
    // The stored hash is the digest of the derived key, not of the password. That is what lets
    // init() check a key from the credential store without asking for the password.
    EXPECT_EQ(QString::fromLatin1(Crypto::sha256(key).toBase64()), hash);

    EXPECT_TRUE(fixture.security->verifyPassword(kPassword));
    EXPECT_FALSE(fixture.security->verifyPassword(QStringLiteral("correct horsE")));
    EXPECT_TRUE(await(fixture.security->verifyPasswordAsync(kPassword)));
    EXPECT_FALSE(await(fixture.security->verifyPasswordAsync(QString())));
}

// Setup succeeds although the key can't be saved. The key in memory is enough to seal and open
// text until the service is replaced; the next start has the password data but no key, which is
// the recovery state.
TEST_F(SecurityServiceTest, setupPassword_credentialStoreFailing_stillUnlocksWithoutFallbackFile) {
    fixture.credentials->failing = true;
    setUpPassword();
    EXPECT_TRUE(fixture.security->isUnlocked());
    const QString segment = fixture.security->encryptText(QStringLiteral("secret"));
    EXPECT_EQ(fixture.security->decryptText(segment), QStringLiteral("secret"));
    restart();  // the key was never stored anywhere
    EXPECT_EQ(fixture.security->state(), SecurityState::recovery);
}

TEST_F(SecurityServiceTest, setupPassword_finishesAfterTheServiceIsGone) {
    const QFuture<void> setup = fixture.security->setupPassword(kPassword);
    // The service is destroyed while its setup future is still held, so the remaining steps must
    // not depend on the object. Reaching ready after the restart shows that both the password data
    // and the credential entry were written.
    fixture.security.reset();
    await(setup);
    restart();
    EXPECT_EQ(fixture.security->state(), SecurityState::ready);
}

// One setup serves all cases: the password data stays fixed, and only the credential store's
// content and reachability vary before each start.
TEST_F(SecurityServiceTest, init_keyEntry_decidesBetweenReadyAndRecovery) {
    setUpPassword();
    const QString goodEntry = fixture.credentials->entries.value(keyEntry());
    // 32 bytes is a proper key length, so this entry can only be turned down by comparing it with
    // the verifier.
    const QString otherKey = QString::fromLatin1(QByteArray(32, 'z').toBase64());
    const QString shared = SecurityFormat::kCredentialKey;
    // An entry of nullopt leaves the store empty, and entryName chooses between the entry of this
    // directory and the shared one.
    struct Case {
        const char *name;
        QString entryName;
        std::optional<QString> entry;
        bool failing;
        SecurityState expected;
    };
    const Case cases[] = {
        {"matching", keyEntry(), goodEntry, false, SecurityState::ready},
        {"missing", keyEntry(), std::nullopt, false, SecurityState::recovery},
        {"anotherKey", keyEntry(), otherKey, false, SecurityState::recovery},
        {"notAKey", keyEntry(), QStringLiteral("!!"), false, SecurityState::recovery},
        {"storeUnreachable", keyEntry(), goodEntry, true, SecurityState::recovery},
        // Installations from before per-directory entries kept one entry for all.
        {"olderSharedEntry", shared, goodEntry, false, SecurityState::ready},
        {"olderSharedEntryOfAnotherKey", shared, otherKey, false, SecurityState::recovery},
    };
    for (const Case &c : cases) {
        // Needed for each case, because a start that accepts the shared entry also leaves one
        // under this directory's name, which would decide the next case.
        fixture.credentials->entries.clear();
        if (c.entry) {
            fixture.credentials->entries.insert(c.entryName, *c.entry);
        }
        fixture.credentials->failing = c.failing;
        restart();
        EXPECT_EQ(fixture.security->state(), c.expected) << c.name;
        EXPECT_EQ(fixture.security->isUnlocked(), c.expected == SecurityState::ready) << c.name;
        if (c.expected == SecurityState::ready && !c.failing) {
            // For olderSharedEntry the key went in under the shared name, so finding it under the
            // directory's own name shows that init() carried it over.
            EXPECT_EQ(fixture.credentials->entries.value(keyEntry()), goodEntry) << c.name;
        }
    }
}

// The hive moves to a second directory and back while the credential store stays the same. If both
// installations used one entry, the second setup would replace the first key, and the final start
// would end in recovery instead of ready.
TEST_F(SecurityServiceTest, keyEntry_isPerDataDirectory) {
    setUpPassword();
    // The hive is closed before each switch of directory, and again after the second setup, so the
    // temporary directory is no longer in use when it is removed at the end of the test.
    fixture.hive.close();
    QTemporaryDir other;
    fixture.hive.init(other.path());
    fixture.security = std::make_unique<SecurityService>(fixture.hive, fixture.platform);
    setUpPassword(QStringLiteral("another installation"));
    fixture.hive.close();

    fixture.hive.init(fixture.dir.path());
    restart();
    EXPECT_EQ(fixture.security->state(), SecurityState::ready);
}

TEST_F(SecurityServiceTest, recoverWithPassword_wrongThenRight) {
    setUpPassword();
    // Removing the entry while the password data stays is how these tests reach recovery: the
    // verifier is there, but no key matches it.
    fixture.credentials->entries.clear();
    restart();
    ASSERT_EQ(fixture.security->state(), SecurityState::recovery);

    EXPECT_FALSE(await(fixture.security->recoverWithPassword(QStringLiteral("wrong"))));
    EXPECT_EQ(fixture.security->state(), SecurityState::recovery);
    // A wrong attempt must leave no entry behind, or the next start would find a key that doesn't
    // match the verifier.
    EXPECT_FALSE(fixture.credentials->entries.contains(keyEntry()));

    EXPECT_TRUE(await(fixture.security->recoverWithPassword(kPassword)));
    EXPECT_EQ(fixture.security->state(), SecurityState::ready);
    EXPECT_TRUE(fixture.credentials->entries.contains(keyEntry()));
    // Recovery has to write the entry back, not just hold the key in memory; otherwise this second
    // start would ask for the password again.
    restart();
    EXPECT_EQ(fixture.security->state(), SecurityState::ready);
}

// In recovery a new password can be set without knowing the old one. It comes with a fresh salt
// and replaces the verifier, so the old password no longer passes.
TEST_F(SecurityServiceTest, setupPassword_inRecovery_replacesPasswordData) {
    setUpPassword();
    const QString oldSalt = *fixture.security->passwords().getPbkdf2Salt();
    fixture.credentials->entries.clear();
    restart();
    setUpPassword(QStringLiteral("brand new"));
    EXPECT_NE(*fixture.security->passwords().getPbkdf2Salt(), oldSalt);
    EXPECT_TRUE(fixture.security->verifyPassword(QStringLiteral("brand new")));
    EXPECT_FALSE(fixture.security->verifyPassword(kPassword));
}

// The old password is checked before anything is written. The test records salt, hash, time, all
// credential entries and a sealed memo, and expects each of them unchanged.
TEST_F(SecurityServiceTest, changePassword_wrongOld_changesNothing) {
    setUpPassword();
    const QString segment = fixture.security->encryptText(QStringLiteral("secret"));
    storedMemo(QStringLiteral("m1"), {segment});
    const auto salt = fixture.security->passwords().getPbkdf2Salt();
    const auto hash = fixture.security->passwords().getPasswordHash();
    const auto changedAt = fixture.security->passwords().getPasswordChangedAt();
    // A copy of the whole map, so an additional entry would be noticed as well as a changed one.
    const auto entry = fixture.credentials->entries;

    EXPECT_FALSE(await(
        fixture.security->changePassword(QStringLiteral("wrong"), QStringLiteral("new one"))));
    EXPECT_EQ(fixture.security->passwords().getPbkdf2Salt(), salt);
    EXPECT_EQ(fixture.security->passwords().getPasswordHash(), hash);
    EXPECT_EQ(fixture.security->passwords().getPasswordChangedAt(), changedAt);
    EXPECT_EQ(fixture.credentials->entries, entry);
    const Memo memo = *fixture.hive.getMemoById(QStringLiteral("m1"));
    EXPECT_EQ(memo.encryptedSegments, QStringList{segment});
    // Comparing the segments alone would miss a memo that was saved again with the same content;
    // the unset updatedAt rules that out.
    EXPECT_FALSE(memo.updatedAt.has_value());
}

// A segment that can't be opened must neither stop the change nor be dropped, since its text may
// still be readable elsewhere. It keeps its exact content and its position in the list.
TEST_F(SecurityServiceTest, changePassword_reencryptsReadableSegmentsAndCarriesOverTheRest) {
    setUpPassword();
    const QString first = fixture.security->encryptText(QStringLiteral("1234-5678-9012-3456"));
    const QString second = fixture.security->encryptText(QStringLiteral("비밀"));
    const QString noSeparator = QStringLiteral("not a segment");
    // Well formed but sealed under a key this device doesn't have, in contrast to noSeparator,
    // which isn't a segment at all. One unreadable entry comes after a readable one in memo a and
    // the other before one in memo b, so the order doesn't matter.
    const QString foreign =
        Crypto::encryptSegment(*SecretKey::fromBytes(QByteArray(32, 'f')), QStringLiteral("lost"));
    storedMemo(QStringLiteral("a"), {first, noSeparator});
    storedMemo(QStringLiteral("b"), {foreign, second});
    storedMemo(QStringLiteral("plain"), {});
    const QString oldSalt = *fixture.security->passwords().getPbkdf2Salt();
    const DateTime before = DateTime::now();

    ASSERT_TRUE(await(fixture.security->changePassword(kPassword, QStringLiteral("new password"))));

    EXPECT_EQ(fixture.security->state(), SecurityState::ready);
    EXPECT_NE(*fixture.security->passwords().getPbkdf2Salt(), oldSalt);
    EXPECT_TRUE(fixture.security->verifyPassword(QStringLiteral("new password")));
    EXPECT_FALSE(fixture.security->verifyPassword(kPassword));

    const Memo a = *fixture.hive.getMemoById(QStringLiteral("a"));
    const Memo b = *fixture.hive.getMemoById(QStringLiteral("b"));
    ASSERT_EQ(a.encryptedSegments.size(), 2);
    ASSERT_EQ(b.encryptedSegments.size(), 2);
    EXPECT_EQ(fixture.security->decryptText(a.encryptedSegments[0]),
              QStringLiteral("1234-5678-9012-3456"));
    EXPECT_EQ(fixture.security->decryptText(b.encryptedSegments[1]), QStringLiteral("비밀"));
    // The part before the first colon must differ as well, so the text was sealed anew rather than
    // stored with its former prefix.
    EXPECT_NE(a.encryptedSegments[0].section(QLatin1Char(':'), 0, 0),
              first.section(QLatin1Char(':'), 0, 0));
    EXPECT_EQ(a.encryptedSegments[1], noSeparator);
    EXPECT_EQ(b.encryptedSegments[0], foreign);
    // Memos with re-encrypted segments get a current updatedAt, while the memo without segments is
    // left alone.
    for (const Memo &memo : {a, b}) {
        ASSERT_TRUE(memo.updatedAt.has_value());
        EXPECT_FALSE(memo.updatedAt->isBefore(before));
    }
    EXPECT_FALSE(fixture.hive.getMemoById(QStringLiteral("plain"))->updatedAt.has_value());

    restart();  // the new key is the one in the credential store
    EXPECT_EQ(fixture.security->state(), SecurityState::ready);
    EXPECT_EQ(fixture.security->decryptText(b.encryptedSegments[1]), QStringLiteral("비밀"));
}

// The change works through the memos while the application goes on using them, so it must not
// write back copies read at its start. That would undo the edit of b or bring the deleted c back.
TEST_F(SecurityServiceTest, changePassword_keepsWhatChangedMeanwhile) {
    setUpPassword();
    storedMemo(QStringLiteral("a"), {fixture.security->encryptText(QStringLiteral("alpha"))});
    storedMemo(QStringLiteral("b"), {fixture.security->encryptText(QStringLiteral("bravo"))});
    storedMemo(QStringLiteral("c"), {fixture.security->encryptText(QStringLiteral("charlie"))});
    // While the change saves its first memo, another memo is edited, one deleted and one
    // written under the key then in force.
    bool meddled = false;
    // Context object of the connection. It is declared after meddled and so destroyed before it,
    // which ends the connection while the captured reference is still valid.
    QObject guard;
    QObject::connect(
        &fixture.hive.memoChanges(), &MemoChangeNotifier::memoChanged, &guard,
        [this, &meddled](const QString &id) {
            if (meddled || id != QStringLiteral("a")) {
                return;
            }
            meddled = true;
            Memo b = *fixture.hive.getMemoById(QStringLiteral("b"));
            b.content = QStringLiteral("edited");
            b.encryptedSegments = {fixture.security->encryptText(QStringLiteral("b2"))};
            fixture.hive.updateMemo(b);
            fixture.hive.addTombstone(QStringLiteral("c"));
            fixture.hive.deleteMemo(QStringLiteral("c"));
            const DateTime now = DateTime::now();
            Memo d(QStringLiteral("d"), now, now, QStringLiteral("new"), now);
            d.encryptedSegments = {fixture.security->encryptText(QStringLiteral("delta"))};
            fixture.hive.addMemo(d);
        });

    ASSERT_TRUE(await(fixture.security->changePassword(kPassword, QStringLiteral("new password"))));
    // Segments sealed under the old key while the change was running may still be under it. This
    // pass moves them, so that the checks below can ask for the new key alone.
    await(fixture.security->resealOldSegments());
    // Fatal, because without the handler's writes there is no memo d, and segmentOf("d") would
    // dereference an empty optional.
    ASSERT_TRUE(meddled);

    const SecretKey newKey = keyFromBase64(fixture.credentials->entries.value(keyEntry()));
    const auto segmentOf = [this](const char *id) {
        // value(0) gives an empty string for a memo without segments instead of reading past the
        // end of the list.
        return fixture.hive.getMemoById(QString::fromLatin1(id))->encryptedSegments.value(0);
    };
    EXPECT_TRUE(opensUnder(newKey, segmentOf("a"), QStringLiteral("alpha")));
    EXPECT_EQ(fixture.hive.getMemoById(QStringLiteral("b"))->content, QStringLiteral("edited"));
    EXPECT_TRUE(opensUnder(newKey, segmentOf("b"), QStringLiteral("b2")));
    EXPECT_FALSE(fixture.hive.getMemoById(QStringLiteral("c")).has_value());
    EXPECT_TRUE(opensUnder(newKey, segmentOf("d"), QStringLiteral("delta")));
}

namespace {

// The write of a password change that a full disk makes fail.
enum class FailingWrite { none, newKeyData, firstMemo, secondMemo, switchToNewKey };

std::string failingWriteName(FailingWrite write) {
    const std::array<const char *, 5> names{"none", "newKeyData", "firstMemo", "secondMemo",
                                            "switchToNewKey"};
    return names.at(static_cast<size_t>(write));
}

class InterruptedChangeTest : public SecurityServiceTest,
                              public ::testing::WithParamInterface<FailingWrite> {
protected:
    // Bytes the box takes on disk at this moment. The test derives its size limits from these, so
    // it has to measure after the last write that precedes the change.
    qint64 boxSize(const QString &box) const {
        return QFileInfo(QDir(fixture.dir.path()).filePath(box + QStringLiteral(".box"))).size();
    }
};

}  // namespace

// Whichever write fails, every segment on disk opens under the key of the old or of the
// new password, each derived from a salt the settings hold and checked by its verifier.
TEST_P(InterruptedChangeTest, everySegmentOpensWithTheOldOrTheNewPassword) {
    const FailingWrite failing = GetParam();
    const QString newPassword = QStringLiteral("new password");
    const QStringList secrets{QStringLiteral("first secret"), QStringLiteral("second secret")};
    setUpPassword();
    const SecretKey oldKey = keyFromBase64(fixture.credentials->entries.value(keyEntry()));
    const QString oldSalt = *fixture.security->passwords().getPbkdf2Salt();
    const QStringList ids{QStringLiteral("m1"), QStringLiteral("m2")};
    for (const QString &id : ids) {
        storedMemo(id, {fixture.security->encryptText(secrets[0]),
                        fixture.security->encryptText(secrets[1])});
    }
    // Each memo saved once more, so that the change writes frames of that same size.
    const qint64 stored = boxSize(QStringLiteral("memos"));
    for (const QString &id : ids) {
        await(fixture.hive.updateMemo(*fixture.hive.getMemoById(id)));
    }
    const qint64 memos = boxSize(QStringLiteral("memos"));
    // Average growth of the file per saved memo. If it grew from 1000 to 1600 bytes for the two
    // memos, a frame is 300 bytes.
    const qint64 memoFrame = (memos - stored) / ids.size();
    if (failing == FailingWrite::switchToNewKey) {
        // Settings larger than the memos, so that a limit lets the memos through.
        await(fixture.settings.setDownloadCustomPrefix(QString(int(memos + 3 * memoFrame), u'x')));
    }
    // Measured after the padding above, since the limits for settings writes count from the size
    // the file has when the change begins.
    const qint64 settings = boxSize(QStringLiteral("settings"));
    {
        // Stays empty when no write is to fail. The limit ends with this block, because the reseal
        // after the restart below has to write again.
        std::optional<FileSizeLimit> limit;
        switch (failing) {
            case FailingWrite::none:
                break;
            case FailingWrite::newKeyData:
                // Leaves room for a single byte, so the first frame the change adds to the
                // settings doesn't fit.
                limit.emplace(settings + 1);
                break;
            case FailingWrite::firstMemo:
                // With 1600 bytes and frames of 300 the limit is 1750, and the first memo would
                // end at 1900.
                limit.emplace(memos + memoFrame / 2);
                break;
            case FailingWrite::secondMemo:
                // With the same numbers the limit is 2050: the first memo ends at 1900 and fits,
                // the second would end at 2200 and doesn't.
                limit.emplace(memos + memoFrame * 3 / 2);
                break;
            // The new key's data is a frame of about 150 bytes; the switch adds salt,
            // verifier and time to the same data, well over 230.
            case FailingWrite::switchToNewKey:
                // About 80 bytes are left once the new key's data is written, 230 less 150, which
                // is too little for the frame of the switch.
                limit.emplace(settings + 230);
                break;
        }
        // If the limit can't be put in force, the change would run undisturbed and the case would
        // test nothing, so it stops here.
        ASSERT_TRUE(!limit || limit->active());
        bool changed = false;
        // A failed write may surface as a false result or as an exception. Either way changed
        // stays false.
        try {
            changed = await(fixture.security->changePassword(kPassword, newPassword));
        } catch (const std::exception &) {
        }
        EXPECT_EQ(changed, failing == FailingWrite::none);
    }

    // From the disk alone, as after a crash.
    fixture.hive.close();
    fixture.hive.init(fixture.dir.path());
    // Collects each pair of salt and verifier the settings hold: first the password in force, then
    // the retired ones. A missing or unreadable list parses to an empty array and adds nothing.
    QList<std::pair<QString, QString>> records{{*fixture.security->passwords().getPbkdf2Salt(),
                                                *fixture.security->passwords().getPasswordHash()}};
    const QJsonArray retired =
        QJsonDocument::fromJson(
            fixture.security->passwords().getRetiredPasswords().value_or(QString()).toUtf8())
            .array();
    for (const QJsonValue &record : retired) {
        records.append({record.toObject().value(QStringLiteral("salt")).toString(),
                        record.toObject().value(QStringLiteral("hash")).toString()});
    }
    // The old password's data has to survive in each case, as the one in force or as a retired
    // one, because some memos may still be under its key.
    EXPECT_TRUE(records.contains(std::pair(oldSalt, Crypto::verifier(oldKey))));
    // Stays empty when the settings hold no data of the new password, which is expected only if
    // writing that data failed.
    std::optional<SecretKey> newKey;
    for (const auto &[salt, hash] : records) {
        if (hash == Crypto::verifier(oldKey)) {
            continue;
        }
        const SecretKey key =
            Crypto::deriveKey(newPassword, QByteArray::fromBase64(salt.toLatin1()),
                              SecurityFormat::kPbkdf2Iterations);
        // A record that isn't the old key's must be reproducible from the new password and its own
        // salt; otherwise text sealed under it would be lost.
        ASSERT_EQ(Crypto::verifier(key), hash);
        newKey = key;
    }
    int underNewKey = 0;
    for (const QString &id : ids) {
        const QStringList segments = fixture.hive.getMemoById(id)->encryptedSegments;
        ASSERT_EQ(segments.size(), secrets.size());
        // The first segment decides for the whole memo, and the loop then holds the others to the
        // same key. A memo with one segment moved and one not would fail here.
        const bool moved = newKey && opensUnder(*newKey, segments[0], secrets[0]);
        underNewKey += moved ? 1 : 0;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            EXPECT_TRUE(moved ? opensUnder(*newKey, segments[i], secrets[i])
                              : opensUnder(oldKey, segments[i], secrets[i]))
                << id.toStdString() << " " << i;
        }
    }
    // The failure came where the case meant it to. The two memo writes may join one batch
    // of the store, which a failure cuts back whole, so the second one failing may leave
    // the first unmoved too.
    const int expectedMoved[] = {2, 0, 0, 1, 2};
    const int moved = expectedMoved[static_cast<int>(failing)];
    if (failing == FailingWrite::secondMemo) {
        EXPECT_LE(underNewKey, moved);
    } else {
        EXPECT_EQ(underNewKey, moved);
    }
    // The verifier in force changes last: any failure leaves the old password valid, even with
    // memos already under the new key.
    EXPECT_EQ(fixture.security->passwords().getPasswordHash() == Crypto::verifier(oldKey),
              failing != FailingWrite::none);
    // The new key's data is on disk before the first memo moves. That order is what keeps a moved
    // memo readable if a later write fails.
    EXPECT_EQ(newKey.has_value(), failing != FailingWrite::newKeyData);

    // The device itself reads everything on its next start and, once it has, moves what
    // the failed change left under the new key back under the key in force.
    restart();
    // Also shows that the credential store holds the key belonging to the verifier in force,
    // whichever write failed.
    ASSERT_EQ(fixture.security->state(), SecurityState::ready);
    await(fixture.security->resealOldSegments());
    for (const QString &id : ids) {
        const QStringList segments = fixture.hive.getMemoById(id)->encryptedSegments;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            EXPECT_TRUE(opensUnder(failing == FailingWrite::none ? *newKey : oldKey, segments[i],
                                   secrets[i]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, InterruptedChangeTest,
                         ::testing::Values(FailingWrite::none, FailingWrite::newKeyData,
                                           FailingWrite::firstMemo, FailingWrite::secondMemo,
                                           FailingWrite::switchToNewKey),
                         [](const auto &info) { return failingWriteName(info.param); });

// With no password of its own the device has nothing to compare a time with, so a missing time is
// accepted here, while a device that has a password refuses it. Malformed data is turned away in
// either state and leaves nothing stored. Adoption brings a verifier but no key, hence recovery.
TEST_F(SecurityServiceTest, importSecurityData_onVirgin_adoptsWellFormedDataEvenWithoutTime) {
    const QString salt = base64(QByteArray(32, 's'));
    const QString hash = base64(QByteArray(32, 'h'));
    await(fixture.security->importSecurityData(QStringLiteral("c2FsdA=="), hash, std::nullopt));
    EXPECT_EQ(fixture.security->state(), SecurityState::virgin);
    EXPECT_FALSE(fixture.security->passwords().getPbkdf2Salt().has_value());

    await(fixture.security->importSecurityData(salt, hash, std::nullopt));
    EXPECT_EQ(fixture.security->state(), SecurityState::recovery);
    EXPECT_FALSE(fixture.security->isUnlocked());
    EXPECT_EQ(fixture.security->passwords().getPbkdf2Salt(), salt);
    EXPECT_EQ(fixture.security->passwords().getPasswordHash(), hash);
    EXPECT_FALSE(fixture.security->passwords().getPasswordChangedAt().has_value());
}

namespace {

// What the imported hash is: the verifier of a new key, the one the device already has, or one of
// three malformed texts.
enum class Verifier { incoming, current, shortBase64, notBase64, empty };
// The first three are relative to the stored time, which lies two hours back, and the next two to
// now. That gives about -3, -2 and -1 hours, then +3 hours and +3 days.
enum class Stamp {
    hourEarlier,
    same,
    hourLater,
    hoursAhead,
    daysAhead,
    farFuture,
    notUtc,
    tilde,
    none
};

// Salt, verifier and stamp are what arrives; adopted tells which half of the expectations in the
// test applies.
struct ImportCase {
    const char *name;
    QString salt;
    Verifier verifier;
    Stamp stamp;
    bool adopted;
};

class ImportTest : public SecurityServiceTest, public ::testing::WithParamInterface<ImportCase> {};

// Well formed in length and encoding. It needn't match any key, since the import test never
// derives one from a password.
const QString kGoodSalt = base64(QByteArray(32, 's'));

}  // namespace

// Whatever arrives, secured text of this device keeps opening: refused data changes
// nothing, and adopted data retires the key, which still opens old segments once the
// new key is in, and moves them to it.
TEST_P(ImportTest, importSecurityData) {
    const ImportCase &c = GetParam();
    // Two hours back, so that a stamp one hour later is still in the past and counts as newer
    // without any allowance for clocks that differ.
    const DateTime stored = DateTime::nowUtc().addSecs(-2 * 3600);
    const SecretKey oldKey = installKey(stored.toIsoString());
    ASSERT_EQ(fixture.security->state(), SecurityState::ready);
    const QString secret = QStringLiteral("1234-5678-9012-3456");
    storedMemo(QStringLiteral("m"), {fixture.security->encryptText(secret)});
    const auto before = fixture.security->passwords().getPasswordHash();

    const SecretKey newKey = randomKey();
    const QString hash = [&] {
        switch (c.verifier) {
            case Verifier::incoming:
                return Crypto::verifier(newKey);
            case Verifier::current:
                return *before;
            case Verifier::shortBase64:
                // 31 bytes also encode to 44 characters, as 32 do, so the length of the text
                // doesn't give this one away.
                return base64(QByteArray(31, 'h'));
            case Verifier::notBase64:
                // The expected 44 characters, but none from the Base64 alphabet.
                return QString(44, u'!');
            case Verifier::empty:
                return QString();
        }
        return QString();
    }();
    const std::optional<QString> changedAt = [&]() -> std::optional<QString> {
        switch (c.stamp) {
            case Stamp::hourEarlier:
                return stored.addSecs(-3600).toIsoString();
            case Stamp::same:
                return stored.toIsoString();
            case Stamp::hourLater:
                return stored.addSecs(3600).toIsoString();
            case Stamp::hoursAhead:
                return DateTime::nowUtc().addSecs(3 * 3600).toIsoString();
            case Stamp::daysAhead:
                return DateTime::nowUtc().addDays(3).toIsoString();
            case Stamp::farFuture:
                // Valid in form, but once adopted it would outrank any real password change, since
                // only later stamps are accepted.
                return QStringLiteral("9999-12-31T23:59:59.999Z");
            case Stamp::notUtc:
                // The same instant as hourLater, which is adopted, so only the notation can be the
                // reason for refusal.
                return stored.addSecs(3600).toLocal().toIsoString();
            case Stamp::tilde:
                // The tilde sorts after the digits, so a plain text comparison would take this for
                // the newest time of all.
                return QStringLiteral("~");
            case Stamp::none:
                return std::nullopt;
        }
        return std::nullopt;
    }();
    await(fixture.security->importSecurityData(c.salt, hash, changedAt));

    if (!c.adopted) {
        EXPECT_EQ(fixture.security->state(), SecurityState::ready);
        EXPECT_EQ(fixture.security->passwords().getPasswordHash(), before);
        EXPECT_EQ(fixture.security->passwords().getPasswordChangedAt(), stored.toIsoString());
        EXPECT_EQ(fixture.security->decryptText(
                      fixture.hive.getMemoById(QStringLiteral("m"))->encryptedSegments[0]),
                  secret);
        return;
    }
    // The device now holds the verifier of a key it doesn't have, so it needs the new password
    // before it can work again.
    EXPECT_EQ(fixture.security->state(), SecurityState::recovery);
    EXPECT_EQ(fixture.security->passwords().getPasswordHash(), hash);
    EXPECT_EQ(fixture.security->passwords().getPasswordChangedAt(), changedAt);

    // The user types the new password on a later start: the new key is in the store.
    fixture.credentials->entries.insert(keyEntry(), base64(newKey));
    restart();
    ASSERT_EQ(fixture.security->state(), SecurityState::ready);
    await(fixture.security->resealOldSegments());
    const QString segment = fixture.hive.getMemoById(QStringLiteral("m"))->encryptedSegments[0];
    EXPECT_TRUE(opensUnder(newKey, segment, secret));
    EXPECT_FALSE(opensUnder(oldKey, segment, secret));
    // A segment that a peer still seals under the old key opens too.
    EXPECT_EQ(fixture.security->decryptText(Crypto::encryptSegment(oldKey, secret)), secret);
}

// Each case differs from "newer" in a single input, so a wrong result points at that input. Three
// hours ahead is accepted as clock difference and three days ahead is not, so the tolerance lies
// between the two.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportTest,
    ::testing::Values(
        ImportCase{"newer", kGoodSalt, Verifier::incoming, Stamp::hourLater, true},
        ImportCase{"newerWithinClockSkew", kGoodSalt, Verifier::incoming, Stamp::hoursAhead, true},
        ImportCase{"older", kGoodSalt, Verifier::incoming, Stamp::hourEarlier, false},
        ImportCase{"equalTime", kGoodSalt, Verifier::incoming, Stamp::same, false},
        ImportCase{"withoutTime", kGoodSalt, Verifier::incoming, Stamp::none, false},
        ImportCase{"sameVerifierNewer", kGoodSalt, Verifier::current, Stamp::hourLater, false},
        ImportCase{"saltNotThirtyTwoBytes", QStringLiteral("c2FsdA=="), Verifier::incoming,
                   Stamp::hourLater, false},
        ImportCase{"saltNotBase64", QString(44, u'~'), Verifier::incoming, Stamp::hourLater, false},
        ImportCase{"saltNotText", QString(), Verifier::incoming, Stamp::hourLater, false},
        ImportCase{"verifierShort", kGoodSalt, Verifier::shortBase64, Stamp::hourLater, false},
        ImportCase{"verifierNotBase64", kGoodSalt, Verifier::notBase64, Stamp::hourLater, false},
        ImportCase{"verifierNotText", kGoodSalt, Verifier::empty, Stamp::hourLater, false},
        ImportCase{"stampDaysAhead", kGoodSalt, Verifier::incoming, Stamp::daysAhead, false},
        ImportCase{"stampYear9999", kGoodSalt, Verifier::incoming, Stamp::farFuture, false},
        ImportCase{"stampLocalTime", kGoodSalt, Verifier::incoming, Stamp::notUtc, false},
        ImportCase{"stampTilde", kGoodSalt, Verifier::incoming, Stamp::tilde, false}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// expectedPrompts lists the password prompter's calls in order; biometric prompts are counted
// separately, because one attempt may show both.
struct AuthCase {
    const char *name;
    SecurityState state;
    bool biometricsAvailable;
    Biometrics::Result biometricResult;
    bool contextAlive;
    bool expected;
    QStringList expectedPrompts;
    int expectedBiometricPrompts;
};

class AuthenticateTest : public SecurityServiceTest,
                         public ::testing::WithParamInterface<AuthCase> {};

}  // namespace

TEST_P(AuthenticateTest, authenticate) {
    const AuthCase &c = GetParam();
    auto prompter = std::make_shared<FakePrompter>();
    fixture.security->setPasswordPrompter(prompter);
    if (c.state != SecurityState::virgin) {
        setUpPassword();
    }
    if (c.state == SecurityState::recovery) {
        fixture.credentials->entries.clear();
        restart();
        // restart() made a new service, which doesn't know the prompter given to the previous one.
        fixture.security->setPasswordPrompter(prompter);
    }
    fixture.biometrics->available = c.biometricsAvailable;
    fixture.biometrics->result = c.biometricResult;
    auto screen = std::make_unique<QObject>();
    // The pointer turns null when the screen is destroyed, so authenticate() then receives what it
    // would see after the user has left the screen.
    QPointer<QObject> context(screen.get());
    if (!c.contextAlive) {
        screen.reset();
    }

    EXPECT_EQ(await(fixture.security->authenticate(context)), c.expected);
    EXPECT_EQ(prompter->calls, c.expectedPrompts);
    // The fake records one reason for each biometric prompt, so the size is the number of prompts
    // shown.
    EXPECT_EQ(fixture.biometrics->reasons.size(), c.expectedBiometricPrompts);
}

// Biometrics are available in the virgin and recovery cases but expected to go unused, since they
// can't replace a missing key. In the ready state they come first, and a cancelled or failed
// attempt leads on to the password. With the screen gone there is nowhere to show that prompt, so
// readyBiometricFailScreenGone ends in false after one biometric prompt.
INSTANTIATE_TEST_SUITE_P(Cases, AuthenticateTest,
                         ::testing::Values(AuthCase{"virginShowsSetup",
                                                    SecurityState::virgin,
                                                    true,
                                                    Biometrics::Result::success,
                                                    true,
                                                    true,
                                                    {QStringLiteral("setup")},
                                                    0},
                                           AuthCase{"virginScreenGone",
                                                    SecurityState::virgin,
                                                    true,
                                                    Biometrics::Result::success,
                                                    false,
                                                    false,
                                                    {},
                                                    0},
                                           AuthCase{"recoveryShowsRecoveryVerify",
                                                    SecurityState::recovery,
                                                    true,
                                                    Biometrics::Result::success,
                                                    true,
                                                    true,
                                                    {QStringLiteral("verify-recovery")},
                                                    0},
                                           AuthCase{"readyBiometricSuccess",
                                                    SecurityState::ready,
                                                    true,
                                                    Biometrics::Result::success,
                                                    true,
                                                    true,
                                                    {},
                                                    1},
                                           AuthCase{"readyBiometricCancelFallsBackToPassword",
                                                    SecurityState::ready,
                                                    true,
                                                    Biometrics::Result::cancelled,
                                                    true,
                                                    true,
                                                    {QStringLiteral("verify")},
                                                    1},
                                           AuthCase{"readyBiometricFailScreenGone",
                                                    SecurityState::ready,
                                                    true,
                                                    Biometrics::Result::failed,
                                                    false,
                                                    false,
                                                    {},
                                                    1},
                                           AuthCase{"readyNoBiometricsAsksPassword",
                                                    SecurityState::ready,
                                                    false,
                                                    Biometrics::Result::unavailable,
                                                    true,
                                                    true,
                                                    {QStringLiteral("verify")},
                                                    0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SecurityServiceTest, authenticate_biometricPromptCarriesReasonText) {
    setUpPassword();
    EXPECT_TRUE(
        await(fixture.security->authenticate(QPointer<QObject>(fixture.security->notifier()))));
    EXPECT_EQ(fixture.biometrics->reasons,
              QStringList{QStringLiteral("Authentication is required to view secured text")});
}

// A device without a password that has never synced with its known peers offers to
// sync first: a password set here would replace theirs on every device.
TEST_F(SecurityServiceTest, authenticate_virginWithUnsyncedPeers_offersSyncFirst) {
    auto prompter = std::make_shared<FakePrompter>();
    // With the setup prompt declined, authenticate() is false in each case below, and the recorded
    // call is what tells the cases apart.
    prompter->answer = false;
    fixture.security->setPasswordPrompter(prompter);
    // Passed as a callback, so peers changed between the cases are seen without telling the
    // service.
    fixture.security->setUnsyncedPeersCheck(
        [this] { return fixture.peers.hasOnlyUnsyncedPeers(); });
    QObject screen;
    const PeerDevice never{QStringLiteral("p1"), QStringLiteral("Laptop"),
                           QStringLiteral("100.64.0.2"), std::nullopt};
    // Differs from never only in its sync time. In peerSynced one such peer beside an unsynced one
    // is enough to allow setup.
    PeerDevice synced = never;
    synced.lastSyncTime = QStringLiteral("2024-03-05T09:00:00.000");
    struct Case {
        const char *name;
        QList<PeerDevice> peers;
        bool syncedAsListener;
        QString expectedPrompt;
    };
    const Case cases[] = {
        {"noPeers", {}, false, QStringLiteral("setup")},
        {"peerNeverSynced", {never}, false, QStringLiteral("syncFirst")},
        {"peerSynced", {never, synced}, false, QStringLiteral("setup")},
        {"syncedAsListener", {never}, true, QStringLiteral("setup")},
    };
    for (const Case &c : cases) {
        await(fixture.peers.setPeerDevices(c.peers));
        if (c.syncedAsListener) {
            // This time belongs to the device and not to a peer: it counts as synced although its
            // peer has no sync time. Nothing resets it, so the case that sets it has to stay the
            // last.
            await(fixture.peers.setLastSyncTime(QStringLiteral("2024-03-05T09:00:00.000")));
        }
        // The prompter is shared by the cases, and the comparison below expects exactly one call.
        prompter->calls.clear();
        EXPECT_FALSE(await(fixture.security->authenticate(QPointer<QObject>(&screen)))) << c.name;
        EXPECT_EQ(prompter->calls, QStringList{c.expectedPrompt}) << c.name;
        // The query must agree with what authenticate() just did, so that callers asking
        // beforehand get the same decision.
        EXPECT_EQ(fixture.security->needsSyncBeforeSetup(), c.expectedPrompt == u"syncFirst")
            << c.name;
    }
}
