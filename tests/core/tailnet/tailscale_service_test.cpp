// TailscaleService and TailscaleAuthService against the development server on
// loopback, with the stand-in bridge and a fake Google account.

#include "support/dev_server_process.h"

#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/calendar/google_account.h"
#include "core/common/tarno_error.h"
#include "core/common/value_notifier.h"
#include "core/journal/hive_service.h"
#include "core/platform/platform_plugins.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/discovered_device.h"
#include "core/tailnet/peer_device.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailnet_startup.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_ffi.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"
#include "support/await.h"
#include "support/fake_credential_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// Answers from plain fields through futures that are already finished, so a test arranges a
// sign-in outcome by assigning the fields before it calls the registry.
class FakeGoogleAccount : public GoogleAccount {
public:
    bool isSignedIn() const override { return signedIn; }
    QFuture<bool> signInSilently() override {
        // The outcome overwrites signedIn, so with the default silentSignInWorks of false a
        // signed-out account stays signed out.
        signedIn = silentSignInWorks;
        return QtFuture::makeReadyFuture(signedIn);
    }
    std::optional<QString> accountId() const override {
        return signedIn ? std::optional(id) : std::nullopt;
    }
    // The token does not depend on signedIn, unlike accountId, so a test can vary the two
    // separately.
    QFuture<std::optional<QString>> idToken() override { return QtFuture::makeReadyFuture(token); }

    bool signedIn = true;
    bool silentSignInWorks = false;
    QString id;
    std::optional<QString> token;
};

// Global because a Qt message handler is a plain function pointer and cannot carry a capture. A
// test has to clear it before installing captureLog.
QStringList capturedLog;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message) {
    capturedLog << message;
}

// Gives each test its own journal folder, account, tailnet service and registry, while one
// development server process serves the whole suite. Other devices are real nodes started through
// the bridge, so the registry lists them like any device of the account.
class TailscaleServiceTest : public ::testing::Test {
protected:
    // ObtainAuthKeyFailureTest inherits this pair of functions, and GoogleTest runs them once per
    // suite, so that suite starts and stops a server of its own.
    static void SetUpTestSuite() {
        testApplication();
        s_server = std::make_unique<DevServerProcess>();
        s_server->useInThisProcess();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body. The binding must exist before
        // registerOtherDevice, which dereferences it without a check.
        ASSERT_TRUE(m_tailnet.initBindings());
        m_platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
        m_journal.init(m_dir.path());
        m_account = std::make_shared<FakeGoogleAccount>();
        // A new account per test, so devices of earlier tests stay out of its tailnet.
        static int tests = 0;
        m_email = QStringLiteral("owner%1@example.com").arg(++tests);
        signIn(m_email);
        m_registry.setGoogleAccount(m_account);
    }
    void TearDown() override {
        await(m_tailnet.disconnect());
        // The service knows nothing of the nodes made by registerOtherDevice, so they are closed
        // here by handle. This happens before the members are destroyed, while their state folders
        // still exist.
        for (int64_t node : m_otherNodes) {
            m_tailnet.binding()->calls.close(node);
        }
        m_journal.close();
    }

    // Switches id and token together, so that the account the registry remembers and the one the
    // server sees stay the same person. It leaves signedIn alone, which starts as true.
    void signIn(const QString &email) {
        m_account->id = QStringLiteral("acct-") + email;
        m_account->token = s_server->idToken(email);
    }

    // Another device of an account, registered through the bridge with its own state.
    QString registerOtherDevice(const QString &email, const QString &hostname) {
        const auto &ffi = *m_tailnet.binding();
        // Each node needs a state folder of its own, or two devices would share one identity.
        // QTemporaryDir deletes its folder when destroyed, hence the move into m_otherDirs, which
        // lives as long as the fixture.
        auto dir = std::make_unique<QTemporaryDir>();
        const int64_t node = ffi.calls.newNode();
        // Folder, host name, control URL and key are all set before up, because up starts the node
        // with them.
        ffi.setDir(node, dir->path());
        ffi.setHostname(node, hostname);
        ffi.setControlUrl(node, s_server->url().toString());
        ffi.setAuthKey(node, s_server->authKey(email));
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void. The node is
        // recorded even if up fails, so TearDown still closes it.
        EXPECT_EQ(ffi.calls.up(node), 0);
        m_otherNodes.push_back(node);
        m_otherDirs.push_back(std::move(dir));
        return ffi.ips(node);
    }

    // Asks the server for the devices of the account now signed in and compares the first address
    // of each. The result is empty when none matches, which deleteDevice's test relies on. The
    // token must hold a value. Callers put "hs-" before the result to get the id used in the peer
    // directory.
    QString nodeIdOf(const QString &address) const {
        const auto reply = s_server->post(QStringLiteral("/devices"),
                                          {{QStringLiteral("googleIdToken"), *m_account->token}});
        for (const QJsonValue &d : reply.body.value(QStringLiteral("devices")).toArray()) {
            if (d[QStringLiteral("ipAddresses")][0].toString() == address) {
                return d[QStringLiteral("nodeId")].toString();
            }
        }
        return {};
    }

    // Takes the route of a signed-in user: a key from the registry, then the node. A failed ASSERT
    // leaves only this helper, so the calling test carries on after it.
    void connectNode() {
        const QString key = await(m_registry.obtainAuthKey());
        await(m_tailnet.connect(key));
        ASSERT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::connected)
            << m_tailnet.errorNotifier().value().value_or(QString()).toStdString();
    }

    static inline std::unique_ptr<DevServerProcess> s_server;
    PlatformPlugins m_platform;
    QTemporaryDir m_dir;
    HiveService m_journal;
    // Members are built from top to bottom and destroyed in reverse, so those that take others as
    // arguments must stay below them. All of this runs before SetUp, so settingsBox() is called
    // here before the journal's init.
    AppSettings m_settings{m_journal.settingsBox(), m_platform};
    PeerDirectory m_peers{m_journal.settingsBox()};
    TailscaleService m_tailnet{m_peers, m_journal.paths()};
    TailscaleAuthService m_registry{m_tailnet, m_settings, m_peers};
    QObject m_owner;  // of the start-up task's steps
    std::shared_ptr<FakeGoogleAccount> m_account;
    QString m_email;
    std::vector<int64_t> m_otherNodes;
    std::vector<std::unique_ptr<QTemporaryDir>> m_otherDirs;
};

TEST_F(TailscaleServiceTest, hostname_usesPlatformWordAndFirstEightOfDeviceId) {
    // Storing the id by hand makes getDeviceId return it instead of a generated one, which fixes
    // the expected name: "3f2a9c1d" is the part before the first dash.
    await(m_journal.store()
              .box(HiveService::kSettingsBox)
              ->put(QStringLiteral("deviceId"),
                    QStringLiteral("3f2a9c1d-8e4b-4c1e-9f3a-2b7d5e6c8a90")));
    EXPECT_EQ(TailscaleService::hostname(m_peers.getDeviceId()),
              QStringLiteral("tarno-linux-3f2a9c1d"));
}

TEST_F(TailscaleServiceTest, connect_thenDisconnect_publishesStatusAndAddresses) {
    QList<TailscaleStatus> seen;
    // Records changes only, so the initial disconnected state is not part of the expected list.
    QObject::connect(&m_tailnet.statusNotifier(), &TailscaleStatusNotifier::changed,
                     [&] { seen << m_tailnet.statusNotifier().value(); });
    connectNode();
    const QString ips = m_tailnet.ipNotifier().value().value_or(QString());
    EXPECT_TRUE(QHostAddress(ips).isInSubnet(QHostAddress(QStringLiteral("127.100.0.0")), 16))
        << ips.toStdString();
    EXPECT_TRUE(QDir(m_dir.filePath(QStringLiteral("tailscale_state"))).exists());
    // The handle is non-zero while a node is up and goes back to zero after disconnect.
    EXPECT_NE(m_tailnet.nodeHandle(), 0);

    await(m_tailnet.disconnect());
    EXPECT_EQ(m_tailnet.nodeHandle(), 0);
    EXPECT_FALSE(m_tailnet.ipNotifier().value());
    EXPECT_EQ(seen, (QList<TailscaleStatus>{TailscaleStatus::connecting, TailscaleStatus::connected,
                                            TailscaleStatus::disconnected}));
    // The lambda refers to the local list, and TearDown calls disconnect on the service after that
    // list is gone. The null arguments detach every listener of this notifier.
    QObject::disconnect(&m_tailnet.statusNotifier(), nullptr, nullptr, nullptr);
}

TEST_F(TailscaleServiceTest, connect_nodeStartFails_publishesErrorStatusAndText) {
    // The failure arrives through the status and error notifiers; the awaited future itself does
    // not throw.
    await(m_tailnet.connect(QStringLiteral("tskey-auth-forged")));
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::error);
    EXPECT_EQ(m_tailnet.errorNotifier().value(), QStringLiteral("invalid auth key"));
    EXPECT_FALSE(m_tailnet.ipNotifier().value());
}

TEST_F(TailscaleServiceTest, initBindings_missingLibrary_logsAndLeavesNetworkUnavailable) {
    // SetUp has already bound the real library, so this also checks that a failed load leaves the
    // service unbound rather than on its earlier binding.
    qputenv("TARNO_BRIDGE_PATH", "/nonexistent/libtailscale_bridge.so");
    capturedLog.clear();
    // Installed around this one call, so that the count below covers its messages alone, and put
    // back before any check can leave the test.
    const auto previous = qInstallMessageHandler(captureLog);
    EXPECT_FALSE(m_tailnet.initBindings());
    qInstallMessageHandler(previous);
    // The quoted name is the environment variable and the bare one the path compiled into the
    // test. The environment belongs to the process, so later tests would otherwise inherit the
    // wrong path.
    qputenv("TARNO_BRIDGE_PATH", TARNO_BRIDGE_PATH);

    ASSERT_EQ(capturedLog.size(), 1);
    EXPECT_TRUE(
        capturedLog[0].startsWith(QStringLiteral("[TailscaleService] Failed to load dylib: ")));
    EXPECT_FALSE(m_tailnet.isBound());
    // Without a binding, connect finishes without starting anything, and the status is neither
    // connecting nor error.
    await(m_tailnet.connect(QStringLiteral("any")));
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::disconnected);
    // The same service object can be bound again after a failed load.
    ASSERT_TRUE(m_tailnet.initBindings());
}

// One way for the registry to refuse a key. The change in arrange is applied after SetUp has
// signed the account in, so a case states only what differs. The name becomes part of the test's
// name and must be unique, with letters and digits only.
struct AuthFailure {
    const char *name;
    std::function<void(FakeGoogleAccount &)> arrange;
    const char *message;
};

class ObtainAuthKeyFailureTest : public TailscaleServiceTest,
                                 public ::testing::WithParamInterface<AuthFailure> {};

TEST_P(ObtainAuthKeyFailureTest, obtainAuthKey_failsWithText) {
    GetParam().arrange(*m_account);
    try {
        await(m_registry.obtainAuthKey());
        // Reached when nothing was thrown. FAIL records the failure and returns, so the catch
        // below cannot hide it.
        FAIL() << "a key was returned";
    } catch (const TarnoError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
}

// The first case relies on silentSignInWorks being false. In the second the optional holds an
// empty text, so a check for nullopt alone would not catch it. The third gets as far as the
// server, and its message carries the "Tailscale auth failed: " prefix that the other two lack.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObtainAuthKeyFailureTest,
    ::testing::Values(
        AuthFailure{"silentSignInFails", [](FakeGoogleAccount &a) { a.signedIn = false; },
                    "Google sign-in required"},
        AuthFailure{"noToken", [](FakeGoogleAccount &a) { a.token = QString(); },
                    "Failed to obtain Google ID token"},
        AuthFailure{"forgedToken",
                    [](FakeGoogleAccount &a) { a.token = QStringLiteral("e30.c2ln"); },
                    "Tailscale auth failed: Invalid Google ID token"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TailscaleServiceTest, obtainAuthKey_wrongApiKeyOrNoAccount_fails) {
    // The registry object already exists, so the key has to be read from the environment at the
    // time of the request for this to take effect.
    qputenv("TARNO_REGISTRY_API_KEY", "0000");
    EXPECT_THROW(
        {
            try {
                await(m_registry.obtainAuthKey());
            } catch (const TarnoError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Tailscale auth failed: Invalid API key"));
                // Thrown on so that EXPECT_THROW sees it; the inner handler is there to check the
                // text.
                throw;
            }
        },
        TarnoError);
    // The server was set up once for the suite, so the right key must be back before the next
    // test.
    qputenv("TARNO_REGISTRY_API_KEY", DevServerProcess::kApiKey.toUtf8());

    m_registry.setGoogleAccount(nullptr);
    EXPECT_THROW(await(m_registry.obtainAuthKey()), TarnoError);
}

TEST_F(TailscaleServiceTest, obtainAuthKey_anotherGoogleUser_clearsNodeStateKeyAndPeers) {
    EXPECT_FALSE(await(m_registry.obtainAuthKey()).isEmpty());
    // The first successful call records the account id, which is how the later call can tell that
    // the user has changed.
    EXPECT_EQ(m_settings.getTailscaleUserId(), QStringLiteral("acct-") + m_email);
    // The nested folder makes the state folder non-empty, so removing it has to be recursive.
    QDir().mkpath(m_dir.filePath(QStringLiteral("tailscale_state/sub")));
    await(m_settings.setTailscaleAuthKey(QStringLiteral("tskey-old")));
    await(m_peers.setPeerDevices({PeerDevice{QStringLiteral("p"), QStringLiteral("P"),
                                             QStringLiteral("127.100.9.9"), std::nullopt}}));

    // The peers were written straight to the directory, so the registry's notifier has to be
    // refreshed by hand. Seeing one peer here gives the later check for an empty list its meaning.
    m_registry.refreshPeerDevices();
    ASSERT_EQ(m_registry.peerDevicesNotifier().value().size(), 1);

    signIn(QStringLiteral("other@example.com"));
    EXPECT_FALSE(await(m_registry.obtainAuthKey()).isEmpty());
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("tailscale_state"))).exists());
    // The old key is gone and the new one is not stored: obtainAuthKey only returns it, and saving
    // it is left to the caller.
    EXPECT_EQ(await(m_settings.getTailscaleAuthKey()), std::nullopt);
    EXPECT_TRUE(m_peers.getPeerDevices().isEmpty());
    EXPECT_TRUE(m_registry.peerDevicesNotifier().value().isEmpty());
    EXPECT_EQ(m_settings.getTailscaleUserId(), QStringLiteral("acct-other@example.com"));
}

TEST_F(TailscaleServiceTest, autoRegisterPeers_addsOtherDevicesKeepsHandAddedDropsUnlisted) {
    // This device is now in the registry under the same account, so the expected list also shows
    // that it does not add itself as a peer.
    connectNode();
    const QString laptop = registerOtherDevice(m_email, QStringLiteral("tarno-linux-laptop"));
    const QString desktop = registerOtherDevice(m_email, QStringLiteral("tarno-linux-desktop"));
    // Belongs to another account and must not turn up in the result.
    registerOtherDevice(QStringLiteral("stranger@example.com"),
                        QStringLiteral("tarno-linux-stranger"));
    // Neither this device nor hs-gone is in the registry. This one stays because its id lacks the
    // "hs-" prefix of registry devices, while hs-gone is dropped.
    const PeerDevice manual{QStringLiteral("manual-1"), QStringLiteral("By hand"),
                            QStringLiteral("127.100.200.1"),
                            QStringLiteral("2024-03-05T09:00:00.000")};
    // Already known under its registry id: the name is renewed from the registry, while the last
    // sync time is kept.
    const PeerDevice laptopBefore{QStringLiteral("hs-") + nodeIdOf(laptop),
                                  QStringLiteral("old name"), laptop,
                                  QStringLiteral("2024-03-04T09:00:00.000")};
    const PeerDevice gone{QStringLiteral("hs-gone"), QStringLiteral("Gone"),
                          QStringLiteral("127.100.200.2"), std::nullopt};
    await(m_peers.setPeerDevices({gone, manual, laptopBefore}));

    // Counts newly added peers, so the renamed laptop does not count. The kept peers hold their
    // order and the desktop goes last.
    EXPECT_EQ(await(m_registry.autoRegisterPeers()), 1);  // the desktop
    const QList<PeerDevice> expected{
        manual,
        PeerDevice{laptopBefore.deviceId, QStringLiteral("tarno-linux-laptop"), laptop,
                   laptopBefore.lastSyncTime},
        PeerDevice{QStringLiteral("hs-") + nodeIdOf(desktop), QStringLiteral("tarno-linux-desktop"),
                   desktop, std::nullopt}};
    EXPECT_EQ(m_peers.getPeerDevices(), expected);
    EXPECT_EQ(m_registry.peerDevicesNotifier().value(), expected);

    // A second run over an unchanged registry adds nothing and leaves the list as it is.
    EXPECT_EQ(await(m_registry.autoRegisterPeers()), 0);
    EXPECT_EQ(m_peers.getPeerDevices(), expected);
}

TEST_F(TailscaleServiceTest, autoRegisterPeers_registryFailure_givesZeroAndKeepsPeers) {
    const PeerDevice manual{QStringLiteral("manual-1"), QStringLiteral("By hand"),
                            QStringLiteral("127.100.200.1"), std::nullopt};
    await(m_peers.setPeerDevices({manual}));
    // The registry refuses this token. Unlike obtainAuthKey, autoRegisterPeers turns that into 0
    // instead of an exception.
    m_account->token = QStringLiteral("e30.c2ln");
    EXPECT_EQ(await(m_registry.autoRegisterPeers()), 0);
    EXPECT_EQ(m_peers.getPeerDevices(), QList<PeerDevice>{manual});
}

TEST_F(TailscaleServiceTest, deleteDevice_removesRegistryNodeOnce) {
    const QString address = registerOtherDevice(m_email, QStringLiteral("tarno-linux-old"));
    const QString id = QStringLiteral("hs-") + nodeIdOf(address);
    EXPECT_TRUE(await(m_registry.deleteDevice(id)));
    EXPECT_TRUE(nodeIdOf(address).isEmpty());
    // The node has left the registry, so a repeated delete gives false and does not throw.
    EXPECT_FALSE(await(m_registry.deleteDevice(id)));
}

TEST_F(TailscaleServiceTest, startupTask_storedKey_connectsAndRegistersOtherDevices) {
    await(m_settings.setTailscaleEnabled(true));
    await(m_settings.setTailscaleAuthKey(s_server->authKey(m_email)));
    // Registered before the start-up task runs, because the task looks for other devices as part
    // of its one run.
    const QString laptop = registerOtherDevice(m_email, QStringLiteral("tarno-linux-laptop"));

    await(TailnetStartup::run(m_settings, m_tailnet, m_registry, &m_owner));
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::connected);
    ASSERT_EQ(m_peers.getPeerDevices().size(), 1);
    EXPECT_EQ(m_peers.getPeerDevices()[0].tailscaleIp, laptop);
}

// Three runs over the same objects: sync switched off, sync on with a refused token, and sync on
// with a good one. A failed run must leave nothing behind that stops the next.
TEST_F(TailscaleServiceTest, startupTask_noKey_obtainsAndStoresOneOrStaysDown) {
    await(TailnetStartup::run(m_settings, m_tailnet, m_registry,
                              &m_owner));  // sync not enabled: nothing happens
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::disconnected);

    await(m_settings.setTailscaleEnabled(true));
    m_account->token = QStringLiteral("e30.c2ln");  // the registry refuses
    await(TailnetStartup::run(m_settings, m_tailnet, m_registry, &m_owner));
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::disconnected);
    // A refused request must not leave a key in the settings, or the next start would try to
    // connect with it.
    EXPECT_EQ(await(m_settings.getTailscaleAuthKey()), std::nullopt);

    signIn(m_email);
    await(TailnetStartup::run(m_settings, m_tailnet, m_registry, &m_owner));
    EXPECT_EQ(m_tailnet.statusNotifier().value(), TailscaleStatus::connected);
    // The start-up task stores the key it obtained, so a later start can use the stored one as in
    // the test above.
    EXPECT_TRUE(await(m_settings.getTailscaleAuthKey())
                    .value_or(QString())
                    .startsWith(QStringLiteral("tskey-auth-")));
}

// Builds one entry in the shape of the server's device list.
QJsonObject device(const QString &nodeId, const QString &name, const QJsonArray &ips, bool online,
                   const QString &lastSeen) {
    return {{QStringLiteral("nodeId"), nodeId},
            {QStringLiteral("name"), name},
            {QStringLiteral("ipAddresses"), ips},
            {QStringLiteral("online"), online},
            {QStringLiteral("lastSeen"), lastSeen}};
}

TEST(DiscoveredDeviceTest, fromDevicesResponse_picksIpv4DropsAddresslessKeepsOneDevicePerName) {
    // For "mac", a1 wins because it is online, although a2 was seen later. For "air", both are
    // online and c2 wins with the later date. "pc" has no address and is dropped. The last entry
    // has nothing but an address.
    const QJsonObject response{
        {QStringLiteral("devices"),
         QJsonArray{
             device(QStringLiteral("a1"), QStringLiteral("mac"),
                    {QStringLiteral("fd7a::1"), QStringLiteral("100.64.0.1")}, true,
                    QStringLiteral("2024-03-01")),
             device(QStringLiteral("b1"), QStringLiteral("pc"), {}, true,
                    QStringLiteral("2024-03-09")),
             device(QStringLiteral("c1"), QStringLiteral("air"), {QStringLiteral("100.64.0.3")},
                    true, QStringLiteral("2024-03-01")),
             device(QStringLiteral("a2"), QStringLiteral("mac"), {QStringLiteral("100.64.0.2")},
                    false, QStringLiteral("2024-03-09")),
             device(QStringLiteral("c2"), QStringLiteral("air"), {QStringLiteral("fd7a::4")}, true,
                    QStringLiteral("2024-03-02")),
             QJsonObject{{QStringLiteral("ipAddresses"), QJsonArray{QStringLiteral("100.64.0.5")}}},
         }}};
    // a1 lists an IPv6 address first, yet its IPv4 one is taken; c2 has only IPv6, so that is
    // used. The nameless entry is kept, with empty texts and offline.
    const QList<DiscoveredDevice> expected{
        {QStringLiteral("a1"), QStringLiteral("mac"), QStringLiteral("100.64.0.1"), true,
         QStringLiteral("2024-03-01")},
        {QStringLiteral("c2"), QStringLiteral("air"), QStringLiteral("fd7a::4"), true,
         QStringLiteral("2024-03-02")},
        {QString(), QString(), QStringLiteral("100.64.0.5"), false, QString()},
    };
    EXPECT_EQ(DiscoveredDevice::fromDevicesResponse(response), expected);
    // A response without a device list gives an empty result, not an error.
    EXPECT_TRUE(DiscoveredDevice::fromDevicesResponse({}).isEmpty());
}

}  // namespace
