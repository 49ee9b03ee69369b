/*
 * Checks that the peer directory keeps this device's own identity and its list of peer devices in
 * the settings box. The tests write through the directory or straight into the box, await each
 * write, and read the result back through the directory. The identity test also reopens the
 * journal, which separates stored values from those merely held in memory.
 */
#include "core/tailnet/peer_directory.h"

#include "core/box/box.h"
#include "support/await.h"
#include "support/journal_fixture.h"

#include <gtest/gtest.h>

namespace {

class PeerDirectoryTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(PeerDirectoryTest, deviceIdentity_isCreatedOnceAndKept) {
    const QString id = peers.getDeviceId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(peers.getDeviceId(), id);
    EXPECT_EQ(peers.getDeviceName(), QStringLiteral("Tarno Device"));
    // The flush comes before reopen so that the new id has been written out; reading must then
    // find it and not create another.
    await(settingsBox().flush());
    reopen();
    EXPECT_EQ(peers.getDeviceId(), id);
    EXPECT_TRUE(settingsBox().containsKey(QStringLiteral("deviceName")));
}

TEST_F(PeerDirectoryTest, migratePeerIp_addsLegacyDeviceOnlyWithoutPeers) {
    Box &settings = settingsBox();
    await(settings.put(QStringLiteral("syncPeerIp"), QStringLiteral("100.64.0.7")));
    await(peers.migratePeerIp());
    const auto migrated = peers.getPeerDevices();
    ASSERT_EQ(migrated.size(), 1);
    // The id is built from the address with its dots turned into underscores.
    EXPECT_EQ(migrated[0].deviceId, QStringLiteral("legacy_100_64_0_7"));
    EXPECT_EQ(migrated[0].deviceName, QStringLiteral("Device (100.64.0.7)"));
    EXPECT_EQ(migrated[0].tailscaleIp, QStringLiteral("100.64.0.7"));
    EXPECT_FALSE(migrated[0].lastSyncTime);
    EXPECT_FALSE(settings.containsKey(QStringLiteral("syncPeerIp")));

    // A peer is listed by now, so this second address is not migrated, yet its key is removed all
    // the same.
    await(settings.put(QStringLiteral("syncPeerIp"), QStringLiteral("100.64.0.8")));
    await(peers.migratePeerIp());
    EXPECT_EQ(peers.getPeerDevices(), migrated);
    EXPECT_FALSE(settings.containsKey(QStringLiteral("syncPeerIp")));
}

TEST_F(PeerDirectoryTest, peerDevices_replaceMoveAndUpdate) {
    const PeerDevice a{
        QStringLiteral("hs-1"), QStringLiteral("A"), QStringLiteral("100.64.0.1"), {}};
    const PeerDevice b{
        QStringLiteral("hs-2"), QStringLiteral("B"), QStringLiteral("100.64.0.2"), {}};
    await(peers.addPeerDevice(a));
    await(peers.addPeerDevice(b));
    PeerDevice renamed = a;
    renamed.deviceName = QStringLiteral("A2");
    // Same id and address as a: the old entry is replaced and the new one goes last, so {a, b}
    // becomes {b, renamed}.
    await(peers.addPeerDevice(renamed));
    EXPECT_EQ(peers.getPeerDevices(), (QList<PeerDevice>{b, renamed}));

    const auto before = peers.getPeerDevices();
    // An unknown id must not create an entry.
    await(peers.updatePeerDeviceLastSync(QStringLiteral("unknown"), QStringLiteral("x")));
    EXPECT_EQ(peers.getPeerDevices(), before);
    await(peers.updatePeerDeviceLastSync(QStringLiteral("hs-2"),
                                         QStringLiteral("2024-03-05T09:00:00.000")));
    EXPECT_EQ(peers.getPeerDevices()[0].lastSyncTime, QStringLiteral("2024-03-05T09:00:00.000"));

    await(peers.removePeerDevice(QStringLiteral("hs-2")));
    EXPECT_EQ(peers.getPeerDevices(), QList<PeerDevice>{renamed});
}
