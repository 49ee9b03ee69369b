#include "core/tailnet/peer_directory.h"

#include "core/box/box.h"
#include "support/await.h"
#include "support/journal_fixture.h"

#include <gtest/gtest.h>

namespace {

class PeerDirectoryTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(PeerDirectoryTest, deviceIdentity_isCreatedOnceAndKept) {
    const QString id = PeerDirectory::getDeviceId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(PeerDirectory::getDeviceId(), id);
    EXPECT_EQ(PeerDirectory::getDeviceName(), QStringLiteral("Tarno Device"));
    await(settingsBox().flush());
    reopen();
    EXPECT_EQ(PeerDirectory::getDeviceId(), id);
    EXPECT_TRUE(settingsBox().containsKey(QStringLiteral("deviceName")));
}

TEST_F(PeerDirectoryTest, migratePeerIp_addsLegacyDeviceOnlyWithoutPeers) {
    Box &settings = settingsBox();
    await(settings.put(QStringLiteral("syncPeerIp"), QStringLiteral("100.64.0.7")));
    await(PeerDirectory::migratePeerIp());
    const auto peers = PeerDirectory::getPeerDevices();
    ASSERT_EQ(peers.size(), 1);
    EXPECT_EQ(peers[0].deviceId, QStringLiteral("legacy_100_64_0_7"));
    EXPECT_EQ(peers[0].deviceName, QStringLiteral("Device (100.64.0.7)"));
    EXPECT_EQ(peers[0].tailscaleIp, QStringLiteral("100.64.0.7"));
    EXPECT_FALSE(peers[0].lastSyncTime);
    EXPECT_FALSE(settings.containsKey(QStringLiteral("syncPeerIp")));

    await(settings.put(QStringLiteral("syncPeerIp"), QStringLiteral("100.64.0.8")));
    await(PeerDirectory::migratePeerIp());
    EXPECT_EQ(PeerDirectory::getPeerDevices(), peers);
    EXPECT_FALSE(settings.containsKey(QStringLiteral("syncPeerIp")));
}

TEST_F(PeerDirectoryTest, peerDevices_replaceMoveAndUpdate) {
    const PeerDevice a{
        QStringLiteral("hs-1"), QStringLiteral("A"), QStringLiteral("100.64.0.1"), {}};
    const PeerDevice b{
        QStringLiteral("hs-2"), QStringLiteral("B"), QStringLiteral("100.64.0.2"), {}};
    await(PeerDirectory::addPeerDevice(a));
    await(PeerDirectory::addPeerDevice(b));
    PeerDevice renamed = a;
    renamed.deviceName = QStringLiteral("A2");
    await(PeerDirectory::addPeerDevice(renamed));
    EXPECT_EQ(PeerDirectory::getPeerDevices(), (QList<PeerDevice>{b, renamed}));

    const auto before = PeerDirectory::getPeerDevices();
    await(PeerDirectory::updatePeerDeviceLastSync(QStringLiteral("unknown"), QStringLiteral("x")));
    EXPECT_EQ(PeerDirectory::getPeerDevices(), before);
    await(PeerDirectory::updatePeerDeviceLastSync(QStringLiteral("hs-2"),
                                                  QStringLiteral("2024-03-05T09:00:00.000")));
    EXPECT_EQ(PeerDirectory::getPeerDevices()[0].lastSyncTime,
              QStringLiteral("2024-03-05T09:00:00.000"));

    await(PeerDirectory::removePeerDevice(QStringLiteral("hs-2")));
    EXPECT_EQ(PeerDirectory::getPeerDevices(), QList<PeerDevice>{renamed});
}
