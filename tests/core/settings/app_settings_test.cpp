/*
 * Exercises AppSettings on top of a real settings box and a credential store that can be told to
 * fail. The tests cover defaults, values read back after reopening, the move of an auth key out of
 * the box, and the change signals. Setters and the auth key getter are asynchronous and have to be
 * awaited before their effect is checked, while the other getters answer at once.
 */
#include "core/settings/app_settings.h"

#include "core/box/box.h"
#include "core/settings/settings_change_notifier.h"
#include "support/await.h"
#include "support/journal_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The settings, box, credentials and directory used below come from JournalFixture; protected
// inheritance still lets the test bodies reach them.
class AppSettingsTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(AppSettingsTest, settings_haveTheirDefaults) {
    EXPECT_EQ(settings.getThemeMode(), QStringLiteral("system"));
    EXPECT_FALSE(settings.getLocale());
    EXPECT_TRUE(settings.getShowCalendarEvents());
    EXPECT_EQ(settings.getDownloadNamingRule(), QStringLiteral("date"));
    EXPECT_EQ(settings.getDownloadCustomPrefix(), QStringLiteral("Tarno"));
    EXPECT_FALSE(settings.getTailscaleEnabled());
    // The last entry is a type without a default of its own, and it reads as off.
    const QList<std::pair<const char *, bool>> sensitive = {
        {"nationalId", true}, {"cardNumber", true}, {"bankAccount", true},
        {"phone", false},     {"email", false},     {"somethingElse", false}};
    for (const auto &[type, expected] : sensitive) {
        EXPECT_EQ(settings.getSensitiveDetection(QString::fromUtf8(type)), expected) << type;
    }
}

TEST_F(AppSettingsTest, settings_persistAcrossReopen) {
    await(settings.setThemeMode(QStringLiteral("dark")));
    await(settings.setLocale(QStringLiteral("ko")));
    await(settings.setSensitiveDetection(QStringLiteral("phone"), true));
    await(settings.setTailscaleEnabled(true));
    reopen();
    EXPECT_EQ(settings.getThemeMode(), QStringLiteral("dark"));
    EXPECT_EQ(settings.getLocale(), QStringLiteral("ko"));
    EXPECT_TRUE(settings.getSensitiveDetection(QStringLiteral("phone")));
    EXPECT_TRUE(settings.getTailscaleEnabled());

    // Setting nullopt removes the key from the box instead of storing an empty value.
    await(settings.setLocale(std::nullopt));
    EXPECT_FALSE(settings.getLocale());
    EXPECT_FALSE(settingsBox().containsKey(QStringLiteral("locale")));
}

TEST_F(AppSettingsTest, tailscaleAuthKey_movesFromSettingsToCredentialStore) {
    Box &box = settingsBox();
    // Put straight into the box, because the setter would not leave the key there.
    await(box.put(QStringLiteral("tailscaleAuthKey"), QStringLiteral("tskey-legacy")));
    // The read itself performs the move: it returns the old value and has filled the credential
    // store by the time it completes.
    EXPECT_EQ(await(settings.getTailscaleAuthKey()), QStringLiteral("tskey-legacy"));
    EXPECT_EQ(credentials->entries.value(QStringLiteral("tailscaleAuthKey")),
              QStringLiteral("tskey-legacy"));
    // The raw file read below sees just what has reached the disk, so the box is flushed first.
    await(box.flush());
    EXPECT_FALSE(box.containsKey(QStringLiteral("tailscaleAuthKey")));
    // The frames that held the key are gone from the file, not merely superseded.
    QFile file(dir.filePath(QStringLiteral("settings.box")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("tskey-legacy"));

    await(settings.setTailscaleAuthKey(std::nullopt));
    EXPECT_FALSE(await(settings.getTailscaleAuthKey()));
}

TEST_F(AppSettingsTest, tailscaleAuthKey_staysInSettingsWhenTheStoreFails) {
    Box &box = settingsBox();
    await(box.put(QStringLiteral("tailscaleAuthKey"), QStringLiteral("tskey-legacy")));
    // With the store failing, the read throws instead of falling back to the box, and the entry
    // stays there so that the key is not lost.
    credentials->failing = true;
    EXPECT_THROW(await(settings.getTailscaleAuthKey()), std::exception);
    EXPECT_TRUE(box.containsKey(QStringLiteral("tailscaleAuthKey")));
}

// A screen bound to the settings re-reads when told, so the new value already shows then.
TEST_F(AppSettingsTest, setters_announceTheirKeysOnceTheValueShows) {
    QStringList keys;
    QString themeSeen;
    // Declared after keys and themeSeen, so it is destroyed before them and the lambda cannot run
    // on dead references.
    QObject listener;  // ends the connection with the test
    QObject::connect(&settings.changes(), &SettingsChangeNotifier::changed, &listener,
                     [&](const QString &key) {
                         keys.append(key);
                         if (key == AppSettings::kThemeMode) {
                             // Reads back inside the signal: an announcement made too early would
                             // record the default "system" here.
                             themeSeen = settings.getThemeMode();
                         }
                     });
    await(settings.setThemeMode(QStringLiteral("dark")));
    await(settings.setLocale(std::nullopt));
    await(settings.setSensitiveDetection(QStringLiteral("phone"), true));
    await(settings.setTailscaleEnabled(true));
    await(settings.setTailscaleAuthKey(QStringLiteral("tskey-new")));
    await(settings.clearAppleSession());
    // Six calls give seven keys. Clearing a locale that was never set is still announced, the auth
    // key setter announces nothing, and clearAppleSession announces three keys.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("themeMode"), QStringLiteral("locale"),
                           QStringLiteral("sensitive_phone"), QStringLiteral("tailscaleEnabled"),
                           QStringLiteral("appleUserId"), QStringLiteral("appleEmail"),
                           QStringLiteral("appleDisplayName")}));
    EXPECT_EQ(themeSeen, QStringLiteral("dark"));
}
