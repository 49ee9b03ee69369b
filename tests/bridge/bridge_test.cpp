// The stand-in bridge through its run-time binding, with nodes registered at a real
// development server on loopback.

#include "support/dev_server_process.h"

#include "core/tailnet/tailscale_ffi.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Runs each test against one server and one loaded library shared by the whole suite, while nodes
// and state directories belong to the single test. Tests create nodes through upNode() or add them
// to m_nodes themselves, so that TearDown() closes them.
class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The Qt application has to exist before the server process is started.
        testApplication();
        s_server = std::make_unique<DevServerProcess>();
        QString error;
        s_ffi = TailscaleFFI::loadFrom(QStringLiteral(TARNO_BRIDGE_PATH), &error);
        // Tests call through s_ffi without checking it, so a failed load has to be reported here
        // with its reason.
        ASSERT_TRUE(s_ffi) << error.toStdString();
        s_authKey = s_server->authKey(QStringLiteral("owner@example.com"));
        ASSERT_FALSE(s_authKey.isEmpty());
    }
    static void TearDownTestSuite() {
        s_ffi.reset();
        s_server.reset();
    }

    // Runs before the fixture's members are destroyed, so nodes are closed while their state
    // directories still exist.
    void TearDown() override {
        for (int64_t node : m_nodes) {
            s_ffi->calls.close(node);
        }
    }

    // A node brought up in `dir`; 0 when Up failed (the error stays readable).
    int64_t upNode(const QString &dir, const QString &authKey = s_authKey) {
        const int64_t node = s_ffi->calls.newNode();
        s_ffi->setDir(node, dir);
        s_ffi->setHostname(node, QStringLiteral("tarno-linux-test"));
        s_ffi->setControlUrl(node, s_server->url().toString());
        s_ffi->setAuthKey(node, authKey);
        // Recorded before the node is brought up, so one that fails to come up is closed as well.
        m_nodes.push_back(node);
        m_lastUp = s_ffi->calls.up(node);
        return node;
    }

    static inline std::unique_ptr<DevServerProcess> s_server;
    static inline std::shared_ptr<const TailscaleFFI> s_ffi;
    static inline QString s_authKey;
    std::vector<int64_t> m_nodes;
    // Holds the result of the latest upNode() call, where 0 means success. The initial -1 keeps a
    // test from reading success before any call.
    int32_t m_lastUp = -1;
    QTemporaryDir m_dirA, m_dirB;
};

// A prefix of 16 compares the first two octets. An empty string parses to a null address, which
// lies in no subnet, so a node without an address fails the check.
bool inTailnetRange(const QString &address) {
    return QHostAddress(address).isInSubnet(QHostAddress(QStringLiteral("127.100.0.0")), 16);
}

// Narrower than the check above: the address must come from the block this particular server hands
// out.
bool inBlock(const QString &address, const DevServerProcess &server) {
    return QHostAddress(address).isInSubnet(QHostAddress::parseSubnet(server.tailnetBlock()));
}

// Each node needs its own state directory, because the directory carries the identity and two
// nodes sharing one would not be distinct.
TEST_F(BridgeTest, up_registersAndGetsDistinctLoopbackTailnetAddresses) {
    const int64_t a = upNode(m_dirA.path());
    ASSERT_EQ(m_lastUp, 0) << s_ffi->errorMessage(a).toStdString();
    const int64_t b = upNode(m_dirB.path());
    ASSERT_EQ(m_lastUp, 0) << s_ffi->errorMessage(b).toStdString();
    EXPECT_TRUE(inTailnetRange(s_ffi->ips(a))) << s_ffi->ips(a).toStdString();
    EXPECT_TRUE(inTailnetRange(s_ffi->ips(b)));
    EXPECT_NE(s_ffi->ips(a), s_ffi->ips(b));
    EXPECT_TRUE(inBlock(s_ffi->ips(a), *s_server));
}

// Another development server on the machine (another test run, a developer's tarno)
// hands out addresses of another block, so their nodes never take each other's address.
TEST_F(BridgeTest, up_withAnotherServer_getsAnAddressOfThatServersBlock) {
    const int64_t a = upNode(m_dirA.path());
    ASSERT_EQ(m_lastUp, 0);
    std::unique_ptr<DevServerProcess> other;
    // Three draws in a row that all match would happen about once in 16 million runs, so the
    // assertion after the loop practically never fails by chance.
    for (int attempt = 0; attempt < 3; ++attempt) {  // blocks are random: 1 in 254 agree
        other = std::make_unique<DevServerProcess>();
        if (other->tailnetBlock() != s_server->tailnetBlock()) {
            break;
        }
    }
    ASSERT_NE(other->tailnetBlock(), s_server->tailnetBlock());
    // Built step by step because upNode() always points its node at the shared server. The key
    // must also come from the other server, which is the one that checks it.
    const int64_t b = s_ffi->calls.newNode();
    m_nodes.push_back(b);
    s_ffi->setDir(b, m_dirB.path());
    s_ffi->setHostname(b, QStringLiteral("tarno-linux-other"));
    s_ffi->setControlUrl(b, other->url().toString());
    s_ffi->setAuthKey(b, other->authKey(QStringLiteral("owner@example.com")));
    ASSERT_EQ(s_ffi->calls.up(b), 0) << s_ffi->errorMessage(b).toStdString();
    EXPECT_TRUE(inBlock(s_ffi->ips(b), *other)) << s_ffi->ips(b).toStdString();
    EXPECT_NE(s_ffi->ips(a), s_ffi->ips(b));
}

TEST_F(BridgeTest, up_restartWithSameStateDirectory_keepsAddress) {
    const int64_t first = upNode(m_dirA.path());
    ASSERT_EQ(m_lastUp, 0);
    const QString address = s_ffi->ips(first);
    s_ffi->calls.close(first);
    // The node is already closed, so its handle must leave the list or TearDown() would close it a
    // second time.
    m_nodes.clear();

    // Without an auth key: the identity in the state directory is enough.
    const int64_t again = upNode(m_dirA.path(), QString());
    ASSERT_EQ(m_lastUp, 0) << s_ffi->errorMessage(again).toStdString();
    EXPECT_EQ(s_ffi->ips(again), address);
}

// A rejected node must stay usable for questions: its error text is still readable after the
// failure, and its address is empty.
TEST_F(BridgeTest, up_unknownAuthKey_failsWithReason) {
    const int64_t node = upNode(m_dirA.path(), QStringLiteral("tskey-auth-forged"));
    EXPECT_NE(m_lastUp, 0);
    EXPECT_EQ(s_ffi->errorMessage(node), QStringLiteral("invalid auth key"));
    EXPECT_EQ(s_ffi->ips(node), QString());
}

TEST_F(BridgeTest, dialAndAccept_carryBytesBothWaysInBoundedReads) {
    const int64_t a = upNode(m_dirA.path());
    const int64_t b = upNode(m_dirB.path());
    // The listener belongs to node b, and the same node handle has to accompany each accept, read
    // and write on its side.
    const int64_t listener = s_ffi->listenTcp(b, QStringLiteral(":19023"));
    ASSERT_GT(listener, 0) << s_ffi->errorMessage(b).toStdString();
    // Accept blocks until a peer connects, so it runs on its own thread while this one dials.
    auto accepted =
        std::async(std::launch::async, [&] { return s_ffi->calls.accept(listener, b); });

    const int64_t client = s_ffi->dialTcp(a, s_ffi->ips(b) + QStringLiteral(":19023"));
    ASSERT_GT(client, 0) << s_ffi->errorMessage(a).toStdString();
    // The limit turns a connection that never arrives into a failure here, before get() would
    // block on it.
    ASSERT_EQ(accepted.wait_for(10s), std::future_status::ready);
    const int64_t server = accepted.get();
    ASSERT_GT(server, 0);

    QByteArray sent(100000, Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i) {
        // The values run 0, 7, 14 and so on, and repeat only after 256 bytes because 7 is odd. A
        // shift of fewer than 256 bytes therefore changes the content.
        sent[i] = static_cast<char>(i * 7);
    }
    // Writing on a second thread lets this one drain the connection meanwhile. With both on one
    // thread, a write could block on full buffers that nobody empties.
    auto writer = std::async(std::launch::async, [&] {
        qsizetype done = 0;
        while (done < sent.size()) {
            const int32_t n = s_ffi->calls.write(
                client, reinterpret_cast<const uint8_t *>(sent.constData() + done),
                static_cast<int32_t>(sent.size() - done), a);
            // One call may take fewer bytes than offered, so the loop advances by the count
            // returned. Zero or an error ends it instead of spinning.
            if (n < 1 || n > 32768) {
                return false;
            }
            done += n;
        }
        return true;
    });
    QByteArray received;
    // Larger than the whole message, so that the limit of 32768 per read must come from the bridge
    // and not from the buffer. The 100000 bytes thus need at least four reads.
    QByteArray buf(200000, Qt::Uninitialized);
    while (received.size() < sent.size()) {
        const int32_t n = s_ffi->calls.read(server, reinterpret_cast<uint8_t *>(buf.data()),
                                            static_cast<int32_t>(buf.size()), b);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 32768);
        received.append(buf.constData(), n);
    }
    EXPECT_TRUE(writer.get());
    EXPECT_EQ(received, sent);

    const char reply[] = "pong";
    // The array has five bytes with its terminating zero; sending 4 leaves that out.
    ASSERT_EQ(s_ffi->calls.write(server, reinterpret_cast<const uint8_t *>(reply), 4, b), 4);
    ASSERT_EQ(s_ffi->calls.read(client, reinterpret_cast<uint8_t *>(buf.data()), 4, a), 4);
    EXPECT_EQ(buf.left(4), QByteArrayLiteral("pong"));

    // Closing one end ends the other's reads.
    s_ffi->calls.closeConn(server);
    // Either an end of stream or an error is accepted, since both are below 1.
    EXPECT_LT(s_ffi->calls.read(client, reinterpret_cast<uint8_t *>(buf.data()), 4, a), 1);
    s_ffi->calls.closeConn(client);
    s_ffi->calls.closeListener(listener);
}

TEST_F(BridgeTest, closeListener_wakesBlockedAccept) {
    const int64_t node = upNode(m_dirA.path());
    const int64_t listener = s_ffi->listenTcp(node, QStringLiteral(":19023"));
    ASSERT_GT(listener, 0);
    auto accepted =
        std::async(std::launch::async, [&] { return s_ffi->calls.accept(listener, node); });
    // Still waiting after 100 ms shows that accept really blocks; otherwise the wake-up below
    // would prove nothing.
    EXPECT_EQ(accepted.wait_for(100ms), std::future_status::timeout);
    s_ffi->calls.closeListener(listener);
    // Closing happens on this thread while accept waits on another, so the call must return by
    // itself, without any peer connecting.
    ASSERT_EQ(accepted.wait_for(10s), std::future_status::ready);
    EXPECT_LT(accepted.get(), 1);
}

TEST_F(BridgeTest, dial_refusesAddressesOutsideTheTailnetAndOfflinePeers) {
    const int64_t node = upNode(m_dirA.path());
    // An ordinary loopback address could be reached by the operating system, so the refusal has to
    // come from the bridge's own range check, as the error text confirms.
    EXPECT_LT(s_ffi->dialTcp(node, QStringLiteral("127.0.0.1:19023")), 1);
    EXPECT_TRUE(s_ffi->errorMessage(node).contains(QStringLiteral("not a tailnet address")));
    // This address is one the server has given to no node, so the dial has no peer to reach.
    EXPECT_LT(s_ffi->dialTcp(node, s_server->unusedAddress() + QStringLiteral(":19023")), 1);
}

// Needs neither server nor node, so it stands outside the fixture and runs without the suite's
// setup.
TEST(TailscaleFFITest, loadFrom_missingLibrary_reportsError) {
    QString error;
    EXPECT_EQ(TailscaleFFI::loadFrom(QStringLiteral("/nonexistent/libtailscale_bridge.so"), &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
