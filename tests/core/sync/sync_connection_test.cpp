// The sync panel's steps against the development server on loopback: Google consent
// through its automatic-consent account, the device registry, and tailnet nodes of the
// stand-in bridge.

#include "core/sync/sync_connection.h"

#include "core/calendar/google_sign_in.h"
#include "core/journal/hive_service.h"
#include "core/journal/local_change_notifier.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "core/settings/api_config.h"
#include "core/settings/app_settings.h"
#include "core/sync/sync_service.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_ffi.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/fake_credential_store.h"
#include "support/following_url_launcher.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using Result = SyncConnection::ConnectResult;

// The server's consent account. The other devices' auth keys and the id tokens for registry
// queries are made for the same address, so all of them belong to one user.
const QString kEmail = QStringLiteral("panel-owner@example.com");

// Wires the real services together and replaces only the credential store and the browser
// launcher. The sync service and the connection are built in SetUp because they need the sign-in
// object, which is created there.
class SyncConnectionTest : public ::testing::Test {
protected:
    // Runs once before the first test, so the application object and the bridge path are in place
    // when SetUp loads the bindings.
    static void SetUpTestSuite() {
        testApplication();
        qputenv("TARNO_BRIDGE_PATH", TARNO_BRIDGE_PATH);
    }

    void SetUp() override {
        // A server per test: the devices of earlier tests stay out of the user's tailnet.
        m_server = std::make_unique<DevServerProcess>(
            QStringList{QStringLiteral("--google-consent"), kEmail});
        // Comes before the services are used, so that their requests go to this test's server.
        m_server->useInThisProcess();
        m_platform.setCredentialStore(m_credentials);
        m_journal.init(m_dir.path());
        m_signIn = std::make_shared<GoogleSignIn>(m_network, *m_credentials, m_launcher);
        // A fatal failure ends SetUp, and gtest then skips the test body, which would otherwise
        // use a connection that was never built.
        ASSERT_TRUE(m_tailnet.initBindings());
        m_registry.setGoogleAccount(m_signIn);
        m_sync = std::make_unique<SyncService>(m_journal, m_peers, m_noLocalChanges, m_tailnet,
                                               m_registry, m_security);
        m_connection = std::make_unique<SyncConnection>(*m_signIn, m_settings, m_peers, m_tailnet,
                                                        m_registry, *m_sync);
    }
    // Order matters: the nodes go down while the bindings and the server still exist, the
    // connection goes before the sync service it refers to, and the server stops last.
    void TearDown() override {
        await(m_tailnet.disconnect());
        for (int64_t node : m_otherNodes) {
            m_tailnet.binding()->calls.close(node);
        }
        m_connection.reset();
        m_sync.reset();
        m_journal.close();
        m_server.reset();
    }

    // Another device of the user, registered through its own node.
    QString registerOtherDevice(const QString &hostname) {
        const auto &ffi = *m_tailnet.binding();
        auto dir = std::make_unique<QTemporaryDir>();
        const int64_t node = ffi.calls.newNode();
        // The directory, host name, control URL and key are all set before the node is brought up
        // below.
        ffi.setDir(node, dir->path());
        ffi.setHostname(node, hostname);
        ffi.setControlUrl(node, m_server->url().toString());
        ffi.setAuthKey(node, m_server->authKey(kEmail));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper
        // returns a string.
        EXPECT_EQ(ffi.calls.up(node), 0);
        m_otherNodes.push_back(node);
        // QTemporaryDir deletes its folder when destroyed. Keeping it in the fixture lets the
        // folder outlive the node, which TearDown closes first.
        m_otherDirs.push_back(std::move(dir));
        return ffi.ips(node);
    }

    // Asks the server itself instead of the local peer list, so a test can tell a device that is
    // gone locally from one deleted in the registry.
    QStringList registryNames() const {
        QStringList names;
        const auto reply =
            m_server->post(QStringLiteral("/devices"),
                           {{QStringLiteral("googleIdToken"), m_server->idToken(kEmail)}});
        for (const QJsonValue &d : reply.body.value(QStringLiteral("devices")).toArray()) {
            names << d[QStringLiteral("name")].toString();
        }
        return names;
    }

    std::unique_ptr<DevServerProcess> m_server;
    PlatformPlugins m_platform;
    QTemporaryDir m_dir;
    HiveService m_journal;
    // Members are built in the order they are declared, and several take references to earlier
    // ones: the settings need the journal and platform, the tailnet needs the peers, and the
    // registry needs all three services above it. Keep that order when adding one.
    AppSettings m_settings{m_journal.settingsBox(), m_platform};
    PeerDirectory m_peers{m_journal.settingsBox()};
    std::shared_ptr<FakeCredentialStore> m_credentials = std::make_shared<FakeCredentialStore>();
    QNetworkAccessManager m_network;
    FollowingUrlLauncher m_launcher;
    std::shared_ptr<GoogleSignIn> m_signIn;
    TailscaleService m_tailnet{m_peers, m_journal.paths()};
    TailscaleAuthService m_registry{m_tailnet, m_settings, m_peers};
    LocalChangeNotifier m_noLocalChanges;
    SecurityService m_security{m_journal, m_platform};
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<SyncConnection> m_connection;
    std::vector<int64_t> m_otherNodes;
    std::vector<std::unique_ptr<QTemporaryDir>> m_otherDirs;
};

TEST_F(SyncConnectionTest, connectWithGoogle_signsInConnectsAndRegistersTheOtherDevices) {
    // Registered before connecting, so the registry already knows this device and the connection
    // has one peer to find.
    const QString otherAddress = registerOtherDevice(QStringLiteral("tarno-macos-0000aaaa"));

    // The number is the count of peers added by this connection. This device itself is not among
    // them, as the single entry checked below shows.
    EXPECT_EQ(await(m_connection->connectWithGoogle()), Result(SyncConnection::Connected{1}));

    EXPECT_EQ(m_launcher.opened.size(), 1);  // one consent in the browser
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::connected);
    EXPECT_TRUE(m_settings.getTailscaleEnabled());
    EXPECT_FALSE(m_credentials->entries.value(AppSettings::kTailscaleAuthKey).isEmpty());
    const QList<PeerDevice> peers = m_peers.getPeerDevices();
    ASSERT_EQ(peers.size(), 1);
    EXPECT_TRUE(peers[0].deviceId.startsWith(QStringLiteral("hs-")));
    EXPECT_EQ(peers[0].deviceName, QStringLiteral("tarno-macos-0000aaaa"));
    EXPECT_EQ(peers[0].tailscaleIp, otherAddress);
    // The notifier must show the same list that was stored.
    EXPECT_EQ(m_registry.peerDevicesNotifier().value(), peers);

    // Disconnecting keeps the key and the peers; only the node and the flag go.
    await(m_connection->disconnect());
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::disconnected);
    EXPECT_FALSE(m_settings.getTailscaleEnabled());
    EXPECT_EQ(m_peers.getPeerDevices(), peers);

    // Signed in already: connecting again needs no browser and finds nothing new.
    EXPECT_EQ(await(m_connection->connectWithGoogle()), Result(SyncConnection::Connected{0}));
    EXPECT_EQ(m_launcher.opened.size(), 1);
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::connected);
}

TEST_F(SyncConnectionTest, connectWithGoogle_failures_leaveWhatWasStored) {
    // No browser, no consent: nothing is asked of the registry.
    m_launcher.refusing = true;
    EXPECT_EQ(await(m_connection->connectWithGoogle()), Result(SyncConnection::SignInRefused{}));
    EXPECT_FALSE(m_settings.getTailscaleEnabled());
    EXPECT_FALSE(m_credentials->entries.contains(AppSettings::kTailscaleAuthKey));
    m_launcher.refusing = false;

    // The registry refuses the key: its reason comes back, the flag stays off.
    qputenv("TARNO_REGISTRY_API_KEY", QByteArray(64, 'e'));
    ApiConfig::loadFrom(QString());
    const Result refused = await(m_connection->connectWithGoogle());
    // Restores the process-wide setup before the checks, since the ASSERT below can leave the test
    // early.
    m_server->useInThisProcess();
    ASSERT_TRUE(std::holds_alternative<SyncConnection::Failed>(refused));
    EXPECT_EQ(std::get<SyncConnection::Failed>(refused).error,
              QStringLiteral("Tailscale auth failed: Invalid API key"));
    EXPECT_FALSE(m_settings.getTailscaleEnabled());
    EXPECT_FALSE(m_credentials->entries.contains(AppSettings::kTailscaleAuthKey));
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::disconnected);
}

TEST_F(SyncConnectionTest, connectWithGoogle_withoutKeyring_connectsForThisRun) {
    // The store now fails, yet the connection must succeed: the key serves the running node and
    // nothing is written. The count is 0 because this test registers no other device.
    m_credentials->failing = true;
    EXPECT_EQ(await(m_connection->connectWithGoogle()), Result(SyncConnection::Connected{0}));
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::connected);
    EXPECT_TRUE(m_settings.getTailscaleEnabled());
    EXPECT_TRUE(m_credentials->entries.isEmpty());
}

TEST_F(SyncConnectionTest, removeDevice_deletesRegistryDevicesOnlyFromTheRegistry) {
    registerOtherDevice(QStringLiteral("tarno-windows-0000bbbb"));
    ASSERT_EQ(await(m_connection->connectWithGoogle()), Result(SyncConnection::Connected{1}));
    // Kept for the removal at the end. The id starts with "hs-", and mid(3) below cuts that prefix
    // off, so "hs-12" would give the hand-added device the id "12".
    const QString registryId = m_peers.getPeerDevices()[0].deviceId;
    // Added by hand under the registry's bare node id: were the registry asked to delete
    // it, the registry device would go.
    const PeerDevice byHand{registryId.mid(3), QStringLiteral("Old laptop"),
                            QStringLiteral("100.64.9.9"), std::nullopt};
    await(m_peers.addPeerDevice(byHand));

    // Only the local entry goes; the registry device stays both in the peer list and on the
    // server.
    await(m_connection->removeDevice(byHand.deviceId));
    EXPECT_EQ(m_peers.getPeerDevices().size(), 1);
    EXPECT_TRUE(registryNames().contains(QStringLiteral("tarno-windows-0000bbbb")));

    // A registry device has to disappear from three places: the stored peers, the notifier's list
    // and the registry.
    await(m_connection->removeDevice(registryId));
    EXPECT_TRUE(m_peers.getPeerDevices().isEmpty());
    EXPECT_TRUE(m_registry.peerDevicesNotifier().value().isEmpty());
    EXPECT_FALSE(registryNames().contains(QStringLiteral("tarno-windows-0000bbbb")));
}

}  // namespace
