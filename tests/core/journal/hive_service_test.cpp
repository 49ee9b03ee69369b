#include "core/journal/hive_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/memo_change_notifier.h"
#include "core/platform/platform_plugins.h"
#include "support/await.h"
#include "support/fake_credential_store.h"
#include "support/file_size_limit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

DateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
    return DateTime::fromLocal(QDate(y, mo, d), QTime(h, mi));
}

Memo memoAt(const QString &id, const DateTime &date, const DateTime &timestamp) {
    return Memo(id, date, timestamp, QStringLiteral("memo ") + id, timestamp);
}

class HiveServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        credentials = std::make_shared<FakeCredentialStore>();
        PlatformPlugins::setCredentialStore(credentials);
        HiveService::init(dir.path());
    }
    void TearDown() override {
        HiveService::close();
        PlatformPlugins::reset();
    }
    void reopen() {
        HiveService::close();
        HiveService::init(dir.path());
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeCredentialStore> credentials;
};

}  // namespace

TEST_F(HiveServiceTest, settings_haveTheirDefaults) {
    EXPECT_EQ(HiveService::getThemeMode(), QStringLiteral("system"));
    EXPECT_FALSE(HiveService::getLocale());
    EXPECT_TRUE(HiveService::getShowCalendarEvents());
    EXPECT_EQ(HiveService::getDownloadNamingRule(), QStringLiteral("date"));
    EXPECT_EQ(HiveService::getDownloadCustomPrefix(), QStringLiteral("Tarno"));
    EXPECT_FALSE(HiveService::getTailscaleEnabled());
    EXPECT_FALSE(HiveService::getPbkdf2Salt());
    const QList<std::pair<const char *, bool>> sensitive = {
        {"nationalId", true}, {"cardNumber", true}, {"bankAccount", true},
        {"phone", false},     {"email", false},     {"somethingElse", false}};
    for (const auto &[type, expected] : sensitive) {
        EXPECT_EQ(HiveService::getSensitiveDetection(QString::fromUtf8(type)), expected) << type;
    }
}

TEST_F(HiveServiceTest, settings_persistAcrossReopen) {
    await(HiveService::setThemeMode(QStringLiteral("dark")));
    await(HiveService::setLocale(QStringLiteral("ko")));
    await(HiveService::setSensitiveDetection(QStringLiteral("phone"), true));
    await(HiveService::setTailscaleEnabled(true));
    reopen();
    EXPECT_EQ(HiveService::getThemeMode(), QStringLiteral("dark"));
    EXPECT_EQ(HiveService::getLocale(), QStringLiteral("ko"));
    EXPECT_TRUE(HiveService::getSensitiveDetection(QStringLiteral("phone")));
    EXPECT_TRUE(HiveService::getTailscaleEnabled());

    await(HiveService::setLocale(std::nullopt));
    EXPECT_FALSE(HiveService::getLocale());
    EXPECT_FALSE(
        HiveService::store().box(HiveService::kSettingsBox)->containsKey(QStringLiteral("locale")));
}

TEST_F(HiveServiceTest, deviceIdentity_isCreatedOnceAndKept) {
    const QString id = HiveService::getDeviceId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(HiveService::getDeviceId(), id);
    EXPECT_EQ(HiveService::getDeviceName(), QStringLiteral("Tarno Device"));
    await(HiveService::store().box(HiveService::kSettingsBox)->flush());
    reopen();
    EXPECT_EQ(HiveService::getDeviceId(), id);
    EXPECT_TRUE(HiveService::store()
                    .box(HiveService::kSettingsBox)
                    ->containsKey(QStringLiteral("deviceName")));
}

TEST_F(HiveServiceTest, migratePeerIp_addsLegacyDeviceOnlyWithoutPeers) {
    Box &settings = *HiveService::store().box(HiveService::kSettingsBox);
    await(settings.put(QStringLiteral("syncPeerIp"), QStringLiteral("100.64.0.7")));
    await(HiveService::migratePeerIp());
    const auto peers = HiveService::getPeerDevices();
    ASSERT_EQ(peers.size(), 1);
    EXPECT_EQ(peers[0].deviceId, QStringLiteral("legacy_100_64_0_7"));
    EXPECT_EQ(peers[0].deviceName, QStringLiteral("Device (100.64.0.7)"));
    EXPECT_EQ(peers[0].tailscaleIp, QStringLiteral("100.64.0.7"));
    EXPECT_FALSE(peers[0].lastSyncTime);
    EXPECT_FALSE(settings.containsKey(QStringLiteral("syncPeerIp")));

    await(settings.put(QStringLiteral("syncPeerIp"), QStringLiteral("100.64.0.8")));
    await(HiveService::migratePeerIp());
    EXPECT_EQ(HiveService::getPeerDevices(), peers);
    EXPECT_FALSE(settings.containsKey(QStringLiteral("syncPeerIp")));
}

TEST_F(HiveServiceTest, peerDevices_replaceMoveAndUpdate) {
    const PeerDevice a{
        QStringLiteral("hs-1"), QStringLiteral("A"), QStringLiteral("100.64.0.1"), {}};
    const PeerDevice b{
        QStringLiteral("hs-2"), QStringLiteral("B"), QStringLiteral("100.64.0.2"), {}};
    await(HiveService::addPeerDevice(a));
    await(HiveService::addPeerDevice(b));
    PeerDevice renamed = a;
    renamed.deviceName = QStringLiteral("A2");
    await(HiveService::addPeerDevice(renamed));
    EXPECT_EQ(HiveService::getPeerDevices(), (QList<PeerDevice>{b, renamed}));

    const auto before = HiveService::getPeerDevices();
    await(HiveService::updatePeerDeviceLastSync(QStringLiteral("unknown"), QStringLiteral("x")));
    EXPECT_EQ(HiveService::getPeerDevices(), before);
    await(HiveService::updatePeerDeviceLastSync(QStringLiteral("hs-2"),
                                                QStringLiteral("2024-03-05T09:00:00.000")));
    EXPECT_EQ(HiveService::getPeerDevices()[0].lastSyncTime,
              QStringLiteral("2024-03-05T09:00:00.000"));

    await(HiveService::removePeerDevice(QStringLiteral("hs-2")));
    EXPECT_EQ(HiveService::getPeerDevices(), QList<PeerDevice>{renamed});
}

TEST_F(HiveServiceTest, memosForDate_comeByTimestampAndFollowEdits) {
    const DateTime day = local(2024, 3, 5, 14);
    await(HiveService::addMemo(memoAt(QStringLiteral("nine"), day, local(2024, 3, 5, 9))));
    await(HiveService::addMemo(memoAt(QStringLiteral("eight"), day, local(2024, 3, 5, 8))));
    await(HiveService::addMemo(
        memoAt(QStringLiteral("other"), local(2024, 3, 6), local(2024, 3, 6, 7))));

    auto ids = [](const QList<Memo> &memos) {
        QStringList out;
        for (const Memo &m : memos) {
            out.append(m.id);
        }
        return out;
    };
    EXPECT_EQ(ids(HiveService::getMemosForDate(QDate(2024, 3, 5))),
              (QStringList{QStringLiteral("eight"), QStringLiteral("nine")}));

    // Moving a memo to another day and deleting one show in the next read; the moved
    // memo keeps its earlier timestamp, so it sorts first on its new day.
    Memo moved = *HiveService::getMemoById(QStringLiteral("nine"));
    moved.date = local(2024, 3, 6);
    HiveService::addMemo(moved);
    HiveService::deleteMemo(QStringLiteral("eight"));
    EXPECT_TRUE(HiveService::getMemosForDate(QDate(2024, 3, 5)).isEmpty());
    EXPECT_EQ(ids(HiveService::getMemosForDate(QDate(2024, 3, 6))),
              (QStringList{QStringLiteral("nine"), QStringLiteral("other")}));

    await(HiveService::getMemoBox().flush());
    reopen();
    EXPECT_EQ(ids(HiveService::getMemosForDate(QDate(2024, 3, 6))),
              (QStringList{QStringLiteral("nine"), QStringLiteral("other")}));
    EXPECT_EQ(HiveService::getAllMemos().size(), 2);
}

TEST_F(HiveServiceTest, failedMemoWrite_isReportedToTheCallerAndToTheIndexes) {
    const DateTime t = local(2024, 3, 5, 9);
    await(HiveService::addMemo(memoAt(QStringLiteral("a"), t, t)));
    int changes = 0;
    QObject listener;  // ends the connection with the test
    QObject::connect(&HiveService::memoChanges(), &MemoChangeNotifier::memoChanged, &listener,
                     [&changes](const QString &) { ++changes; });
    QStringList warnings;
    static QStringList *seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { seen->append(text); });

    // A file-size limit just above the box makes the next memo write fail.
    FileSizeLimit limit(QFileInfo(dir.filePath(QStringLiteral("memos.box"))).size() + 10);
    ASSERT_TRUE(limit.active());
    Memo big = memoAt(QStringLiteral("b"), t, t);
    big.content = QString(500, u'x');
    // The caller chains its own continuation, as the callers of these futures do.
    bool failed = false;
    const QFuture<void> chained = HiveService::addMemo(big).then([] {}).onFailed(
        [&failed](const BoxError &) { failed = true; });
    await(chained);
    limit.lift();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(failed);
    EXPECT_EQ(changes, 2);  // the write, then its undoing
    EXPECT_FALSE(HiveService::getMemoById(QStringLiteral("b")));
    EXPECT_TRUE(warnings.filter(QStringLiteral("already has a continuation")).isEmpty());
}

TEST_F(HiveServiceTest, updateMemo_stampsUpdatedAt) {
    const DateTime t = local(2024, 3, 5, 9);
    await(HiveService::addMemo(memoAt(QStringLiteral("a"), t, t)));
    EXPECT_FALSE(HiveService::getMemoById(QStringLiteral("a"))->updatedAt);
    const DateTime before = DateTime::now();
    await(HiveService::updateMemo(*HiveService::getMemoById(QStringLiteral("a"))));
    const auto updated = HiveService::getMemoById(QStringLiteral("a"))->updatedAt;
    ASSERT_TRUE(updated);
    EXPECT_FALSE(updated->isBefore(before));
    EXPECT_FALSE(updated->isUtc());
}

TEST_F(HiveServiceTest, findMemoByOriginId_prefersOriginThenId) {
    const DateTime t = local(2024, 3, 5, 9);
    Memo edited = memoAt(QStringLiteral("b-second-version"), t, t);
    edited.originId = QStringLiteral("x");
    await(HiveService::addMemo(edited));
    await(HiveService::addMemo(memoAt(QStringLiteral("plain"), t, t)));
    EXPECT_EQ(HiveService::findMemoByOriginId(QStringLiteral("x"))->id,
              QStringLiteral("b-second-version"));
    EXPECT_EQ(HiveService::findMemoByOriginId(QStringLiteral("plain"))->id,
              QStringLiteral("plain"));
    EXPECT_FALSE(HiveService::findMemoByOriginId(QStringLiteral("missing")));
}

TEST_F(HiveServiceTest, deleteMemo_unknownIdWritesNothing) {
    await(HiveService::deleteMemo(QStringLiteral("nope")));
    EXPECT_FALSE(HiveService::isTombstoned(QStringLiteral("nope")));
    EXPECT_TRUE(HiveService::getAllMemos().isEmpty());
}

TEST_F(HiveServiceTest, tombstones_storeLocalTimeAndExpireAfter30Days) {
    await(HiveService::addTombstone(QStringLiteral("fresh")));
    EXPECT_TRUE(HiveService::isTombstoned(QStringLiteral("fresh")));
    const QString text = HiveService::getAllTombstones().value(QStringLiteral("fresh"));
    ASSERT_TRUE(DateTime::parseIso(text)) << text.toStdString();
    EXPECT_FALSE(text.endsWith(u'Z'));

    Box &box = *HiveService::store().box(HiveService::kSyncTombstonesBox);
    const DateTime now = DateTime::now();
    await(box.put(QStringLiteral("old31"), HiveService::localTimeText(now.addDays(-31))));
    await(box.put(QStringLiteral("old29"), HiveService::localTimeText(now.addDays(-29))));
    await(box.put(QStringLiteral("garbage"), QStringLiteral("yesterday-ish")));
    HiveService::cleanupOldTombstones();
    await(box.flush());
    const auto left = HiveService::getAllTombstones().keys();
    EXPECT_EQ(left, (QStringList{QStringLiteral("fresh"), QStringLiteral("old29")}));
}

TEST_F(HiveServiceTest, calendarTombstones_areKeptAsASet) {
    await(HiveService::addCalendarTombstone(QStringLiteral("evt1")));
    await(HiveService::addCalendarTombstone(QStringLiteral("evt1")));
    EXPECT_EQ(HiveService::getCalendarTombstones(), QSet<QString>{QStringLiteral("evt1")});
}

TEST_F(HiveServiceTest, tailscaleAuthKey_movesFromSettingsToCredentialStore) {
    Box &settings = *HiveService::store().box(HiveService::kSettingsBox);
    await(settings.put(QStringLiteral("tailscaleAuthKey"), QStringLiteral("tskey-legacy")));
    EXPECT_EQ(await(HiveService::getTailscaleAuthKey()), QStringLiteral("tskey-legacy"));
    EXPECT_EQ(credentials->entries.value(QStringLiteral("tailscaleAuthKey")),
              QStringLiteral("tskey-legacy"));
    await(settings.flush());
    EXPECT_FALSE(settings.containsKey(QStringLiteral("tailscaleAuthKey")));
    // The frames that held the key are gone from the file, not merely superseded.
    QFile file(dir.filePath(QStringLiteral("settings.box")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("tskey-legacy"));

    await(HiveService::setTailscaleAuthKey(std::nullopt));
    EXPECT_FALSE(await(HiveService::getTailscaleAuthKey()));
}

TEST_F(HiveServiceTest, tailscaleAuthKey_staysInSettingsWhenTheStoreFails) {
    Box &settings = *HiveService::store().box(HiveService::kSettingsBox);
    await(settings.put(QStringLiteral("tailscaleAuthKey"), QStringLiteral("tskey-legacy")));
    credentials->failing = true;
    EXPECT_THROW(await(HiveService::getTailscaleAuthKey()), std::exception);
    EXPECT_TRUE(settings.containsKey(QStringLiteral("tailscaleAuthKey")));
}
