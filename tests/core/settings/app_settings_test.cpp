#include "core/settings/app_settings.h"

#include "core/box/box.h"
#include "core/settings/settings_change_notifier.h"
#include "support/await.h"
#include "support/journal_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class AppSettingsTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(AppSettingsTest, settings_haveTheirDefaults) {
    EXPECT_EQ(AppSettings::getThemeMode(), QStringLiteral("system"));
    EXPECT_FALSE(AppSettings::getLocale());
    EXPECT_TRUE(AppSettings::getShowCalendarEvents());
    EXPECT_EQ(AppSettings::getDownloadNamingRule(), QStringLiteral("date"));
    EXPECT_EQ(AppSettings::getDownloadCustomPrefix(), QStringLiteral("Tarno"));
    EXPECT_FALSE(AppSettings::getTailscaleEnabled());
    const QList<std::pair<const char *, bool>> sensitive = {
        {"nationalId", true}, {"cardNumber", true}, {"bankAccount", true},
        {"phone", false},     {"email", false},     {"somethingElse", false}};
    for (const auto &[type, expected] : sensitive) {
        EXPECT_EQ(AppSettings::getSensitiveDetection(QString::fromUtf8(type)), expected) << type;
    }
}

TEST_F(AppSettingsTest, settings_persistAcrossReopen) {
    await(AppSettings::setThemeMode(QStringLiteral("dark")));
    await(AppSettings::setLocale(QStringLiteral("ko")));
    await(AppSettings::setSensitiveDetection(QStringLiteral("phone"), true));
    await(AppSettings::setTailscaleEnabled(true));
    reopen();
    EXPECT_EQ(AppSettings::getThemeMode(), QStringLiteral("dark"));
    EXPECT_EQ(AppSettings::getLocale(), QStringLiteral("ko"));
    EXPECT_TRUE(AppSettings::getSensitiveDetection(QStringLiteral("phone")));
    EXPECT_TRUE(AppSettings::getTailscaleEnabled());

    await(AppSettings::setLocale(std::nullopt));
    EXPECT_FALSE(AppSettings::getLocale());
    EXPECT_FALSE(settingsBox().containsKey(QStringLiteral("locale")));
}

TEST_F(AppSettingsTest, tailscaleAuthKey_movesFromSettingsToCredentialStore) {
    Box &settings = settingsBox();
    await(settings.put(QStringLiteral("tailscaleAuthKey"), QStringLiteral("tskey-legacy")));
    EXPECT_EQ(await(AppSettings::getTailscaleAuthKey()), QStringLiteral("tskey-legacy"));
    EXPECT_EQ(credentials->entries.value(QStringLiteral("tailscaleAuthKey")),
              QStringLiteral("tskey-legacy"));
    await(settings.flush());
    EXPECT_FALSE(settings.containsKey(QStringLiteral("tailscaleAuthKey")));
    // The frames that held the key are gone from the file, not merely superseded.
    QFile file(dir.filePath(QStringLiteral("settings.box")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("tskey-legacy"));

    await(AppSettings::setTailscaleAuthKey(std::nullopt));
    EXPECT_FALSE(await(AppSettings::getTailscaleAuthKey()));
}

TEST_F(AppSettingsTest, tailscaleAuthKey_staysInSettingsWhenTheStoreFails) {
    Box &settings = settingsBox();
    await(settings.put(QStringLiteral("tailscaleAuthKey"), QStringLiteral("tskey-legacy")));
    credentials->failing = true;
    EXPECT_THROW(await(AppSettings::getTailscaleAuthKey()), std::exception);
    EXPECT_TRUE(settings.containsKey(QStringLiteral("tailscaleAuthKey")));
}

// A screen bound to the settings re-reads when told, so the new value already shows then.
TEST_F(AppSettingsTest, setters_announceTheirKeysOnceTheValueShows) {
    QStringList keys;
    QString themeSeen;
    QObject listener;  // ends the connection with the test
    QObject::connect(&AppSettings::changes(), &SettingsChangeNotifier::changed, &listener,
                     [&](const QString &key) {
                         keys.append(key);
                         if (key == AppSettings::kThemeMode) {
                             themeSeen = AppSettings::getThemeMode();
                         }
                     });
    await(AppSettings::setThemeMode(QStringLiteral("dark")));
    await(AppSettings::setLocale(std::nullopt));
    await(AppSettings::setSensitiveDetection(QStringLiteral("phone"), true));
    await(AppSettings::setTailscaleEnabled(true));
    await(AppSettings::setTailscaleAuthKey(QStringLiteral("tskey-new")));
    await(AppSettings::clearAppleSession());
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("themeMode"), QStringLiteral("locale"),
                           QStringLiteral("sensitive_phone"), QStringLiteral("tailscaleEnabled"),
                           QStringLiteral("appleUserId"), QStringLiteral("appleEmail"),
                           QStringLiteral("appleDisplayName")}));
    EXPECT_EQ(themeSeen, QStringLiteral("dark"));
}
