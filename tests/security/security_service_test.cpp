/*
 * Exercises the life of the password-derived key: first setup, restart, recovery, password change,
 * import of password data from elsewhere, and the prompts that gate access. SecurityService and
 * HiveService are called through static functions, so the tests act on shared service state and
 * not on an object of their own. Three states organise the checks: virgin has no password data,
 * ready holds the key in memory, and recovery has password data but no key that fits it. The usual
 * path is setUpPassword(), then a change to the fixture's credential store, then restart(), after
 * which init() decides the state anew from what is stored. The authenticate cases at the end add a
 * recording prompter and the fixture's biometrics.
 */
#include "services/security_service.h"

#include "security_test_fixture.h"
#include "services/crypto.h"
#include "services/crypto_error.h"
#include "services/password_prompter.h"
#include "services/security_format.h"
#include "services/security_notifier.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("correct horse");
const QString kKeyEntry = SecurityFormat::kCredentialKey;

// Stands in for the password dialogs: each call is noted by kind and answered at once through a
// ready future, so no event loop or user is involved. The QObject passed as context is ignored,
// which means a test that expects no prompt has to check that calls is empty.
class FakePrompter : public PasswordPrompter {
public:
    QFuture<bool> promptSetup(QObject *) override {
        calls.append(QStringLiteral("setup"));
        return QtFuture::makeReadyFuture(answer);
    }
    QFuture<bool> promptVerify(QObject *, bool isRecovery) override {
        calls.append(isRecovery ? QStringLiteral("verify-recovery") : QStringLiteral("verify"));
        return QtFuture::makeReadyFuture(answer);
    }
    // The outcome both prompts report; it stays true unless a test changes it, so an
    // authenticate() that reaches a prompt is expected to succeed.
    bool answer = true;
    QStringList calls;
};

class SecurityServiceTest : public ::testing::Test {
protected:
    SecurityServiceTest() { testApplication(); }

    // Returns void because the fatal gtest assertion below requires it. A failure there ends just
    // this helper, and the calling test carries on with its next line. It works from virgin and
    // from recovery alike, since setupPassword() asks for no earlier password.
    void setUpPassword(const QString &password = kPassword) {
        await(SecurityService::setupPassword(password));
        ASSERT_EQ(SecurityService::state(), SecurityState::ready);
    }
    // A restart: the key held in memory is gone, the stores keep what they hold.
    void restart() {
        // The reset has to come before init(), so that the new state rests on the password data
        // and the credential entry and not on a key still in memory. Callers change the credential
        // store first and restart afterwards.
        SecurityService::reset();
        await(SecurityService::init());
    }
    // Writes a memo that carries the given segments as they are, valid or not. Its updatedAt stays
    // empty, which lets a test see whether a password change rewrote the memo.
    Memo storedMemo(const QString &id, const QStringList &segments) {
        const DateTime now = DateTime::now();
        Memo memo(id, now, now, QStringLiteral("memo ") + id, now);
        memo.encryptedSegments = segments;
        await(HiveService::addMemo(memo));
        return memo;
    }

    SecurityFixture fixture;
};

}  // namespace

// Without a password, the checks answer false while encryption and decryption throw
// std::logic_error. Callers therefore have to look at isUnlocked() before they use the text
// functions.
TEST_F(SecurityServiceTest, freshInstallation_isVirginAndRefusesPasswords) {
    await(SecurityService::init());
    EXPECT_EQ(SecurityService::state(), SecurityState::virgin);
    EXPECT_FALSE(SecurityService::isUnlocked());
    EXPECT_FALSE(SecurityService::verifyPassword(kPassword));
    EXPECT_FALSE(await(SecurityService::changePassword(kPassword, QStringLiteral("other"))));
    EXPECT_THROW(SecurityService::encryptText(QStringLiteral("x")), std::logic_error);
    EXPECT_THROW(SecurityService::decryptText(QStringLiteral("a:b")), std::logic_error);
}

TEST_F(SecurityServiceTest, setupPassword_storesPasswordDataAndKeyAndUnlocks) {
    // The spy has to exist before the setup, or the one stateChanged signal for the step from
    // virgin to ready would be lost.
    QSignalSpy changed(SecurityService::notifier(), &SecurityNotifier::stateChanged);
    setUpPassword();
    EXPECT_TRUE(SecurityService::isUnlocked());
    EXPECT_EQ(changed.count(), 1);

    const QString salt = HiveService::getPbkdf2Salt().value_or(QString());
    const QString hash = HiveService::getPasswordHash().value_or(QString());
    // Base64 turns each started group of 3 bytes into 4 characters, so 32 bytes give 11 groups and
    // 44 characters. Since 31 or 33 bytes would also give 44, the next check decodes the salt and
    // compares its exact length.
    EXPECT_EQ(salt.size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(salt.toLatin1()).size(), SecurityFormat::kSaltBytes);
    EXPECT_EQ(hash.size(), 44);
    // Accepts three or six fractional digits and insists on the closing Z, so a local time without
    // a zone does not pass.
    const QRegularExpression utcMillis(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z$)"));
    EXPECT_TRUE(
        utcMillis.match(HiveService::getPasswordChangedAt().value_or(QString())).hasMatch());

    // The credential entry is the key itself in Base64, and the password hash is the Base64 of the
    // SHA-256 of that key, not of the password. This relation is what lets a stored key be checked
    // against the password data without asking the user.
    const QByteArray key =
        QByteArray::fromBase64(fixture.credentials->entries.value(kKeyEntry).toLatin1());
    ASSERT_EQ(key.size(), SecurityFormat::kKeyBytes);
    EXPECT_EQ(QString::fromLatin1(Crypto::sha256(key).toBase64()), hash);

    EXPECT_TRUE(SecurityService::verifyPassword(kPassword));
    // Differs from the real password in the case of its last letter, so the comparison must be
    // exact.
    EXPECT_FALSE(SecurityService::verifyPassword(QStringLiteral("correct horsE")));
    EXPECT_TRUE(await(SecurityService::verifyPasswordAsync(kPassword)));
    EXPECT_FALSE(await(SecurityService::verifyPasswordAsync(QString())));
}

// A failing credential store must not stop the setup: the key works from memory until the restart.
// The store is still failing when init() runs, so a ready state could only come from a copy kept
// somewhere else, and recovery shows that there is none.
TEST_F(SecurityServiceTest, setupPassword_credentialStoreFailing_stillUnlocksWithoutFallbackFile) {
    fixture.credentials->failing = true;
    setUpPassword();
    EXPECT_TRUE(SecurityService::isUnlocked());
    const QString segment = SecurityService::encryptText(QStringLiteral("secret"));
    EXPECT_EQ(SecurityService::decryptText(segment), QStringLiteral("secret"));
    restart();  // the key was never stored anywhere
    EXPECT_EQ(SecurityService::state(), SecurityState::recovery);
}

TEST_F(SecurityServiceTest, init_keyEntry_decidesBetweenReadyAndRecovery) {
    setUpPassword();
    const QString goodEntry = fixture.credentials->entries.value(kKeyEntry);
    // Has the length of a real key, so this case is turned down because its hash does not match
    // and not because of its form.
    const QString otherKey = QString::fromLatin1(QByteArray(32, 'z').toBase64());
    struct Case {
        const char *name;
        // No value means that the entry is absent from the store, which is a different case from
        // an entry with unusable text.
        std::optional<QString> entry;
        bool failing;
        SecurityState expected;
    };
    const Case cases[] = {
        {"matching", goodEntry, false, SecurityState::ready},
        {"missing", std::nullopt, false, SecurityState::recovery},
        {"anotherKey", otherKey, false, SecurityState::recovery},
        {"notAKey", QStringLiteral("!!"), false, SecurityState::recovery},
        {"storeUnreachable", goodEntry, true, SecurityState::recovery},
    };
    // The cases share one password setup, so each pass first removes the entry and sets the
    // failing flag again; otherwise a case would inherit the store of the one before. The last
    // case keeps the good entry but makes the store fail, which shows that an unreadable store
    // leads to recovery just as an absent key does.
    for (const Case &c : cases) {
        fixture.credentials->entries.remove(kKeyEntry);
        if (c.entry) {
            fixture.credentials->entries.insert(kKeyEntry, *c.entry);
        }
        fixture.credentials->failing = c.failing;
        restart();
        EXPECT_EQ(SecurityService::state(), c.expected) << c.name;
        EXPECT_EQ(SecurityService::isUnlocked(), c.expected == SecurityState::ready) << c.name;
    }
}

// A wrong password must leave the state alone and write no key. The right one derives the key
// again and puts it back in the credential store, and the second restart proves that, as it
// reaches ready without a password.
TEST_F(SecurityServiceTest, recoverWithPassword_wrongThenRight) {
    setUpPassword();
    fixture.credentials->entries.clear();
    restart();
    ASSERT_EQ(SecurityService::state(), SecurityState::recovery);

    EXPECT_FALSE(await(SecurityService::recoverWithPassword(QStringLiteral("wrong"))));
    EXPECT_EQ(SecurityService::state(), SecurityState::recovery);
    EXPECT_FALSE(fixture.credentials->entries.contains(kKeyEntry));

    EXPECT_TRUE(await(SecurityService::recoverWithPassword(kPassword)));
    EXPECT_EQ(SecurityService::state(), SecurityState::ready);
    EXPECT_TRUE(fixture.credentials->entries.contains(kKeyEntry));
    restart();
    EXPECT_EQ(SecurityService::state(), SecurityState::ready);
}

// Setting a password in recovery replaces the old data instead of checking against it. The salt
// has to change too, and the forgotten password stops verifying.
TEST_F(SecurityServiceTest, setupPassword_inRecovery_replacesPasswordData) {
    setUpPassword();
    const QString oldSalt = *HiveService::getPbkdf2Salt();
    fixture.credentials->entries.clear();
    restart();
    setUpPassword(QStringLiteral("brand new"));
    EXPECT_NE(*HiveService::getPbkdf2Salt(), oldSalt);
    EXPECT_TRUE(SecurityService::verifyPassword(QStringLiteral("brand new")));
    EXPECT_FALSE(SecurityService::verifyPassword(kPassword));
}

TEST_F(SecurityServiceTest, changePassword_wrongOld_changesNothing) {
    setUpPassword();
    const QString segment = SecurityService::encryptText(QStringLiteral("secret"));
    storedMemo(QStringLiteral("m1"), {segment});
    // These copies are taken before the attempt so that each stored part can be compared
    // afterwards: salt, hash, change time and credential entry. The memo is compared by its exact
    // segment text, which would show a re-encryption even if the plain text stayed the same.
    const auto salt = HiveService::getPbkdf2Salt();
    const auto hash = HiveService::getPasswordHash();
    const auto changedAt = HiveService::getPasswordChangedAt();
    const auto entry = fixture.credentials->entries;

    EXPECT_FALSE(
        await(SecurityService::changePassword(QStringLiteral("wrong"), QStringLiteral("new one"))));
    EXPECT_EQ(HiveService::getPbkdf2Salt(), salt);
    EXPECT_EQ(HiveService::getPasswordHash(), hash);
    EXPECT_EQ(HiveService::getPasswordChangedAt(), changedAt);
    EXPECT_EQ(fixture.credentials->entries, entry);
    const Memo memo = *HiveService::getMemoById(QStringLiteral("m1"));
    EXPECT_EQ(memo.encryptedSegments, QStringList{segment});
    EXPECT_FALSE(memo.updatedAt.has_value());
}

// Changing the password re-encrypts what the old key can read and keeps the rest unchanged at its
// place in the list. Memo a has its unreadable segment last and memo b has it first, so neither
// order may stop the work on the other segment or shift the positions.
TEST_F(SecurityServiceTest, changePassword_reencryptsReadableSegmentsAndCarriesOverTheRest) {
    setUpPassword();
    const QString first = SecurityService::encryptText(QStringLiteral("1234-5678-9012-3456"));
    const QString second = SecurityService::encryptText(QStringLiteral("비밀"));
    const QString noSeparator = QStringLiteral("not a segment");
    // Well formed but encrypted with an unrelated key, so it fails at decryption, whereas
    // noSeparator already fails by its shape.
    const QString foreign =
        Crypto::encryptSegment(*SecretKey::fromBytes(QByteArray(32, 'f')), QStringLiteral("lost"));
    storedMemo(QStringLiteral("a"), {first, noSeparator});
    storedMemo(QStringLiteral("b"), {foreign, second});
    storedMemo(QStringLiteral("plain"), {});
    const QString oldSalt = *HiveService::getPbkdf2Salt();
    const DateTime before = DateTime::now();

    ASSERT_TRUE(await(SecurityService::changePassword(kPassword, QStringLiteral("new password"))));

    EXPECT_EQ(SecurityService::state(), SecurityState::ready);
    EXPECT_NE(*HiveService::getPbkdf2Salt(), oldSalt);
    EXPECT_TRUE(SecurityService::verifyPassword(QStringLiteral("new password")));
    EXPECT_FALSE(SecurityService::verifyPassword(kPassword));

    const Memo a = *HiveService::getMemoById(QStringLiteral("a"));
    const Memo b = *HiveService::getMemoById(QStringLiteral("b"));
    ASSERT_EQ(a.encryptedSegments.size(), 2);
    ASSERT_EQ(b.encryptedSegments.size(), 2);
    EXPECT_EQ(SecurityService::decryptText(a.encryptedSegments[0]),
              QStringLiteral("1234-5678-9012-3456"));
    EXPECT_EQ(SecurityService::decryptText(b.encryptedSegments[1]), QStringLiteral("비밀"));
    // The part before the first colon must differ from the old segment, which shows that the text
    // was encrypted anew and not carried over.
    EXPECT_NE(a.encryptedSegments[0].section(QLatin1Char(':'), 0, 0),
              first.section(QLatin1Char(':'), 0, 0));
    EXPECT_EQ(a.encryptedSegments[1], noSeparator);
    EXPECT_EQ(b.encryptedSegments[0], foreign);
    // Both memos count as changed, although each also holds a segment that was carried over. The
    // check allows a time equal to the one noted before, because the change may finish within a
    // single clock tick.
    for (const Memo &memo : {a, b}) {
        ASSERT_TRUE(memo.updatedAt.has_value());
        EXPECT_FALSE(memo.updatedAt->isBefore(before));
    }
    // A memo without segments has nothing to re-encrypt, so it must not look edited.
    EXPECT_FALSE(HiveService::getMemoById(QStringLiteral("plain"))->updatedAt.has_value());

    restart();  // the new key is the one in the credential store
    EXPECT_EQ(SecurityService::state(), SecurityState::ready);
    EXPECT_EQ(SecurityService::decryptText(b.encryptedSegments[1]), QStringLiteral("비밀"));
}

// With no password data of its own, the service has nothing to compare the import with and takes
// it even without a change time. The result is recovery, not ready, because the import brings a
// salt and a hash but no key.
TEST_F(SecurityServiceTest, importSecurityData_onVirgin_adoptsEvenWithoutChangeTime) {
    await(SecurityService::importSecurityData(QStringLiteral("c2FsdA=="),
                                              QStringLiteral("aGFzaA=="), std::nullopt));
    EXPECT_EQ(SecurityService::state(), SecurityState::recovery);
    EXPECT_FALSE(SecurityService::isUnlocked());
    EXPECT_EQ(HiveService::getPbkdf2Salt(), QStringLiteral("c2FsdA=="));
    EXPECT_EQ(HiveService::getPasswordHash(), QStringLiteral("aGFzaA=="));
    EXPECT_FALSE(HiveService::getPasswordChangedAt().has_value());
}

// On a ready service an import counts only if its hash differs and its change time is later than
// the stored one. An equal time or no time is not enough, and an equal hash is ignored even when
// it is newer.
TEST_F(SecurityServiceTest, importSecurityData_onReady_adoptsOnlyNewerDifferentData) {
    setUpPassword();
    const QString salt = *HiveService::getPbkdf2Salt();
    const QString hash = *HiveService::getPasswordHash();
    const QString changedAt = *HiveService::getPasswordChangedAt();
    const QString later = QStringLiteral("2999-01-01T00:00:00.000Z");
    const QString earlier = QStringLiteral("2000-01-01T00:00:00.000Z");
    const QString otherHash = QStringLiteral("b3RoZXI=");
    struct Case {
        const char *name;
        QString hash;
        std::optional<QString> changedAt;
    };
    const Case ignored[] = {
        {"equalVerifierNewer", hash, later},
        {"differentOlder", otherHash, earlier},
        {"differentSameTime", otherHash, changedAt},
        {"differentWithoutTime", otherHash, std::nullopt},
    };
    // The cases run one after another on the same setup, which works because an ignored import
    // leaves nothing behind. The imported salt differs from the stored one, so an unchanged salt
    // shows that nothing was adopted.
    for (const Case &c : ignored) {
        await(SecurityService::importSecurityData(QStringLiteral("b3RoZXJzYWx0"), c.hash,
                                                  c.changedAt));
        EXPECT_EQ(SecurityService::state(), SecurityState::ready) << c.name;
        EXPECT_EQ(HiveService::getPbkdf2Salt(), salt) << c.name;
        EXPECT_TRUE(fixture.credentials->entries.contains(kKeyEntry)) << c.name;
    }

    // The same data as in the ignored cases, now with both conditions met. Adopting it locks the
    // service and removes the credential entry, since the old key no longer fits the new hash.
    await(SecurityService::importSecurityData(QStringLiteral("b3RoZXJzYWx0"), otherHash, later));
    EXPECT_EQ(SecurityService::state(), SecurityState::recovery);
    EXPECT_FALSE(SecurityService::isUnlocked());
    EXPECT_EQ(HiveService::getPasswordHash(), otherHash);
    EXPECT_EQ(HiveService::getPasswordChangedAt(), later);
    EXPECT_FALSE(fixture.credentials->entries.contains(kKeyEntry));
}

namespace {

// One row for authenticate(): the state to build, how biometrics behave and whether the calling
// screen still exists, followed by the expected result and the exact prompts. The prompt lists
// matter as much as the result, since a wrong route could still return true.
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
    SecurityService::setPasswordPrompter(prompter);
    if (c.state != SecurityState::virgin) {
        setUpPassword();
    }
    // Recovery is reached by a full setup, the loss of the key entry and a restart, in that order,
    // because init() is what notices the loss. The prompter is set again since the restart resets
    // the service.
    if (c.state == SecurityState::recovery) {
        fixture.credentials->entries.clear();
        restart();
        SecurityService::setPasswordPrompter(prompter);
    }
    fixture.biometrics->available = c.biometricsAvailable;
    fixture.biometrics->result = c.biometricResult;
    auto screen = std::make_unique<QObject>();
    // The guarded pointer is taken while the object is alive; destroying the screen then turns it
    // null, just as when a user closes a page before the prompt appears.
    QPointer<QObject> context(screen.get());
    if (!c.contextAlive) {
        screen.reset();
    }

    EXPECT_EQ(await(SecurityService::authenticate(context)), c.expected);
    EXPECT_EQ(prompter->calls, c.expectedPrompts);
    EXPECT_EQ(fixture.biometrics->reasons.size(), c.expectedBiometricPrompts);
}

// In virgin and recovery no biometric prompt appears even though biometrics are available, as
// there is no key in memory to release. In ready, biometrics come first and a cancelled prompt
// falls back to the password. With the screen gone, the biometric prompt is still tried once, but
// after its failure no dialog opens and the result is false. The row names become test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AuthenticateTest,
                         ::testing::Values(AuthCase{"virginShowsSetup",
                                                    SecurityState::virgin,
                                                    true,
                                                    Biometrics::Result::Success,
                                                    true,
                                                    true,
                                                    {QStringLiteral("setup")},
                                                    0},
                                           AuthCase{"virginScreenGone",
                                                    SecurityState::virgin,
                                                    true,
                                                    Biometrics::Result::Success,
                                                    false,
                                                    false,
                                                    {},
                                                    0},
                                           AuthCase{"recoveryShowsRecoveryVerify",
                                                    SecurityState::recovery,
                                                    true,
                                                    Biometrics::Result::Success,
                                                    true,
                                                    true,
                                                    {QStringLiteral("verify-recovery")},
                                                    0},
                                           AuthCase{"readyBiometricSuccess",
                                                    SecurityState::ready,
                                                    true,
                                                    Biometrics::Result::Success,
                                                    true,
                                                    true,
                                                    {},
                                                    1},
                                           AuthCase{"readyBiometricCancelFallsBackToPassword",
                                                    SecurityState::ready,
                                                    true,
                                                    Biometrics::Result::Cancelled,
                                                    true,
                                                    true,
                                                    {QStringLiteral("verify")},
                                                    1},
                                           AuthCase{"readyBiometricFailScreenGone",
                                                    SecurityState::ready,
                                                    true,
                                                    Biometrics::Result::Failed,
                                                    false,
                                                    false,
                                                    {},
                                                    1},
                                           AuthCase{"readyNoBiometricsAsksPassword",
                                                    SecurityState::ready,
                                                    false,
                                                    Biometrics::Result::Unavailable,
                                                    true,
                                                    true,
                                                    {QStringLiteral("verify")},
                                                    0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The notifier serves merely as a living QObject for the context. No prompter or biometric outcome
// is set here, so the success rests on the fixture's defaults, and comparing the whole list also
// proves that there was exactly one prompt.
TEST_F(SecurityServiceTest, authenticate_biometricPromptCarriesReasonText) {
    setUpPassword();
    EXPECT_TRUE(
        await(SecurityService::authenticate(QPointer<QObject>(SecurityService::notifier()))));
    EXPECT_EQ(fixture.biometrics->reasons,
              QStringList{QStringLiteral("Authentication is required to view secured text")});
}
