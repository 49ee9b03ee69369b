// SyncProtocol on a real bridge connection, against a hand-written peer: a plain
// socket that reads and writes the frames byte by byte.

#include "support/dev_server_process.h"

#include "core/sync/sync_format.h"
#include "core/sync/sync_json_writer.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_protocol_error.h"
#include "core/tailnet/tailscale_ffi.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The peer's end: blocking POSIX socket I/O.
class RawPeer {
public:
    // Connects at once, so an object that exists is a connected one. A failed connect throws,
    // which ends the test that asked for the peer instead of letting it go on with a dead socket.
    RawPeer(const QString &address, quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            throw std::runtime_error("peer cannot connect");
        }
    }
    ~RawPeer() { close(); }

    // Sets m_fd to -1 after closing, so it can be called more than once. The bad-frame test closes
    // its peer early and the destructor calls this again; without the reset, that second call
    // could close a descriptor number the process has since reused.
    void close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Returns void because ASSERT_EQ leaves the function with a plain return; the test itself
    // carries on after a failure here. MSG_NOSIGNAL turns a write to a closed connection into an
    // error result, where SIGPIPE would end the whole test process.
    void send(const QByteArray &bytes) {
        ASSERT_EQ(::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
                  bytes.size());
    }
    void sendMessage(const QByteArray &json) {
        send(prefix(static_cast<quint32>(json.size())) + json);
    }
    // Blocks until exactly n bytes have arrived. TCP keeps no frame boundaries, so one recv may
    // bring a part of a frame and the loop continues at the offset reached. The other side's
    // orderly end (0) and an error (negative) both throw; for n = 0 the socket is not touched.
    QByteArray receive(qsizetype n) {
        QByteArray out(n, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < n) {
            const ssize_t r = ::recv(m_fd, out.data() + got, static_cast<size_t>(n - got), 0);
            if (r <= 0) {
                throw std::runtime_error("peer: connection ended");
            }
            got += r;
        }
        return out;
    }
    // The inner call takes the four length bytes first, the outer one then reads that many: a
    // prefix of 00 00 01 2c gives a body of 300 bytes.
    QByteArray receiveMessage() { return receive(qFromBigEndian<quint32>(receive(4).constData())); }

    // Takes a number rather than a body, so that a test can announce a length that differs from
    // what it sends. Static, because the parameter table builds its frames before a peer exists.
    static QByteArray prefix(quint32 n) {
        QByteArray p(4, Qt::Uninitialized);
        qToBigEndian(n, p.data());
        return p;
    }

private:
    int m_fd = -1;
};

// Bridge calls wrapped to show how SyncProtocol uses them; they forward to the loaded
// bridge.
std::shared_ptr<const TailscaleFFI> g_bridge;
// countingRead has no object to keep its counts in, hence these globals. They carry over from one
// test to the next, so a test sets them to zero just before the calls it measures.
std::atomic<int> g_reads{0};
std::atomic<int> g_largestReadAsked{0};
int32_t countingRead(int64_t conn, uint8_t *buf, int32_t len, int64_t node) {
    ++g_reads;
    int prev = g_largestReadAsked.load();
    // Keeps the maximum without a lock: a failed exchange loads the current value into prev, and
    // the loop ends once len is stored or a value at least as large is found. With 4 stored, a
    // request for 32,768 replaces it and a later one for 100 changes nothing.
    while (len > prev && !g_largestReadAsked.compare_exchange_weak(prev, len)) {
    }
    return g_bridge->calls.read(conn, buf, len, node);
}
std::atomic<int> g_writes{0};
// Counts calls and not bytes, so several frames passed to the bridge in one buffer count as one
// write.
int32_t countingWrite(int64_t conn, const uint8_t *buf, int32_t len, int64_t node) {
    ++g_writes;
    return g_bridge->calls.write(conn, buf, len, node);
}
constexpr int32_t kShortWrite = 1000;
// Hands on at most 1,000 bytes and returns the bridge's count, as a stream may do at any time. A
// caller that ignored the result would lose the rest; 150,000 bytes need at least 150 calls.
int32_t shortWrite(int64_t conn, const uint8_t *buf, int32_t len, int64_t node) {
    return g_bridge->calls.write(conn, buf, std::min(len, kShortWrite), node);
}

// The server, the node and the listener belong to the suite, the peer and the accepted connection
// to a single test. SyncProtocolBadFrameTest inherits the static members, and the suite functions
// run again for it, on the same state directory, which is made once per process.
class SyncProtocolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testApplication();
        s_server = std::make_unique<DevServerProcess>();
        QString error;
        g_bridge = TailscaleFFI::loadFrom(QStringLiteral(TARNO_BRIDGE_PATH), &error);
        ASSERT_TRUE(g_bridge) << error.toStdString();
        s_node = g_bridge->calls.newNode();
        // The node gets its directory, name, control URL and key before up() is called, since up()
        // is what registers it with the server. The listener needs the running node and comes
        // last.
        g_bridge->setDir(s_node, s_stateDir->path());
        g_bridge->setHostname(s_node, QStringLiteral("tarno-linux-protocol"));
        g_bridge->setControlUrl(s_node, s_server->url().toString());
        g_bridge->setAuthKey(s_node, s_server->authKey(QStringLiteral("owner@example.com")));
        ASSERT_EQ(g_bridge->calls.up(s_node), 0) << g_bridge->errorMessage(s_node).toStdString();
        s_listener = g_bridge->listenTcp(s_node, QStringLiteral(":19023"));
        ASSERT_GT(s_listener, 0);
    }
    static void TearDownTestSuite() {
        // The node is closed through g_bridge, so this must come before the reset; the server it
        // is registered with goes last.
        g_bridge->calls.close(s_node);
        g_bridge.reset();
        s_server.reset();
    }

    // Connects a peer and wraps the accepted connection in a SyncProtocol over `calls`.
    SyncProtocol connect(const TailscaleFFI::Calls &calls) {
        // The peer connects before accept is called, both on this thread. That works because the
        // kernel completes the handshake for a listening socket by itself; in the opposite order
        // accept would block with nobody left to connect.
        m_peer = std::make_unique<RawPeer>(g_bridge->ips(s_node), SyncFormat::kPort);
        m_conn = g_bridge->calls.accept(s_listener, s_node);
        EXPECT_GT(m_conn, 0);
        // The protocol gets a TailscaleFFI of its own made from the given table. A replaced read
        // or write therefore affects this connection alone, and g_bridge keeps the real functions
        // to forward to.
        return SyncProtocol(std::make_shared<TailscaleFFI>(calls), m_conn, s_node);
    }
    SyncProtocol connect() { return connect(g_bridge->calls); }

    // Runs after the test body, when the SyncProtocol it held as a local is already gone. m_conn
    // is still 0 if the test did not connect.
    void TearDown() override {
        m_peer.reset();
        if (m_conn > 0) {
            g_bridge->calls.closeConn(m_conn);
        }
    }

    static inline std::unique_ptr<DevServerProcess> s_server;
    static inline std::unique_ptr<QTemporaryDir> s_stateDir = std::make_unique<QTemporaryDir>();
    static inline int64_t s_node = 0;
    static inline int64_t s_listener = 0;
    std::unique_ptr<RawPeer> m_peer;
    int64_t m_conn = 0;
};

TEST_F(SyncProtocolTest, writeMessage_300Bytes_isPrecededByBigEndianLength) {
    SyncProtocol protocol = connect();
    SyncMessage message{SyncMessageType::ping, {{QStringLiteral("pad"), QString()}}};
    // Measures the encoded message with an empty pad and fills the difference. Each ASCII x adds
    // one byte to the JSON, so the body is exactly 300 bytes whatever the text around the pad
    // takes.
    const qsizetype base = SyncJsonWriter::encode(message.toJson()).size();
    message.payload.insert(QStringLiteral("pad"), QString(300 - base, u'x'));

    protocol.writeMessage(message);
    EXPECT_EQ(m_peer->receive(4), QByteArray::fromHex("0000012c"));  // 0, 0, 1, 44
    const QByteArray body = m_peer->receive(300);
    EXPECT_TRUE(body.startsWith("{\"type\":\"ping\",\"payload\":{\"pad\":\"xxx"));
}

TEST_F(SyncProtocolTest, pingFromPeer_isReadAndAnsweredWithPongFrame) {
    SyncProtocol protocol = connect();
    m_peer->sendMessage(R"({"type":"ping","payload":{}})");
    EXPECT_EQ(protocol.readMessage().type, SyncMessageType::ping);

    protocol.writeMessage({SyncMessageType::pong,
                           {{QStringLiteral("deviceName"), QStringLiteral("맥북")},
                            {QStringLiteral("deviceId"), QStringLiteral("d-1")}}});
    // Compares the exact text on the wire: type stands before payload, the payload's keys come out
    // sorted although deviceName was given first, and the Korean name travels as UTF-8 rather than
    // as escapes.
    EXPECT_EQ(
        QString::fromUtf8(m_peer->receiveMessage()),
        QStringLiteral(R"({"type":"pong","payload":{"deviceId":"d-1","deviceName":"맥북"}})"));
}

TEST_F(SyncProtocolTest, readMessage_typeOnlyAndNullPayload_readAsEmptyPayload) {
    SyncProtocol protocol = connect();
    // Both frames are on the way before the first read, so the loop also shows that reading one
    // message leaves the bytes of the next in place.
    m_peer->sendMessage(R"({"type":"syncComplete"})");
    m_peer->sendMessage(R"({"type":"syncComplete","payload":null})");
    for (int i = 0; i < 2; ++i) {
        const SyncMessage m = protocol.readMessage();
        EXPECT_EQ(m.type, SyncMessageType::syncComplete);
        EXPECT_TRUE(m.payload.isEmpty());
    }
}

TEST_F(SyncProtocolTest, readMessage_repeatedFrame_readsAlikeAndEmptyFrameStaysRefused) {
    SyncProtocol protocol = connect();
    const QByteArray marker = R"({"type":"fileHeader","payload":{"path":"","size":0}})";
    m_peer->sendMessage(marker);
    m_peer->sendMessage(marker);
    m_peer->sendMessage({});
    SyncMessage first = protocol.readMessage();
    // Alters the returned message between two frames with identical bytes. The second read must
    // still give the path that was sent, so no decoded state may be shared with what a caller
    // holds.
    first.payload.insert(QStringLiteral("path"), QStringLiteral("changed by the caller"));
    const SyncMessage second = protocol.readMessage();
    EXPECT_EQ(second.type, SyncMessageType::fileHeader);
    EXPECT_EQ(second.payload.value(QStringLiteral("path")).toString(), QString());
    // A length of 0 leaves no JSON object to read. Coming right after two equal frames, it must be
    // refused and not answered with the previous message.
    EXPECT_THROW(protocol.readMessage(), SyncProtocolError);
}

struct BadFrame {
    const char *name;
    QByteArray bytes;      // what the peer sends before it closes its end
    bool chunk;            // read as a chunk frame instead of a message frame
    const char *expected;  // part of the error text
};

class SyncProtocolBadFrameTest : public SyncProtocolTest,
                                 public ::testing::WithParamInterface<BadFrame> {};

TEST_P(SyncProtocolBadFrameTest, read_refusesFrameWithProtocolError) {
    SyncProtocol protocol = connect();
    m_peer->send(GetParam().bytes);
    // Ends the stream behind the bytes sent. A read that expects more than it got then fails at
    // once instead of blocking the test.
    m_peer->close();
    try {
        if (GetParam().chunk) {
            protocol.readChunk();
        } else {
            protocol.readMessage();
        }
        // Reached when the read returned normally. An exception of a type other than
        // SyncProtocolError is not caught below, so it fails the test too.
        FAIL() << "frame was accepted";
    } catch (const SyncProtocolError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(GetParam().expected)))
            << e.message().toStdString();
    }
}

// Gives a body a correct length, for the cases where the content is what is wrong. The cases about
// lengths call RawPeer::prefix with a number that does not match what follows.
QByteArray frame(const QByteArray &body) {
    return RawPeer::prefix(static_cast<quint32>(body.size())) + body;
}

// The truncated cases announce more than they send: 40 bytes with 14 following, two bytes of a
// four-byte prefix, and a chunk of 10 with 3 following. Chunk frames carry a four-byte index
// before the length, hence the extra zero bytes. The lambda at the end names each test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncProtocolBadFrameTest,
    ::testing::Values(
        BadFrame{"unknownType", frame(R"({"type":"hello","payload":{}})"), false,
                 "unknown message type: hello"},
        BadFrame{"truncatedBody", RawPeer::prefix(40) + R"({"type":"ping")", false, "read failed"},
        BadFrame{"truncatedPrefix", QByteArray::fromHex("0000"), false, "read failed"},
        BadFrame{"notAnObject", frame("[1,2]"), false, "not a JSON object"},
        BadFrame{"notJson", frame("{\"type\":"), false, "not a JSON object"},
        BadFrame{"malformedUtf8", frame("{\"type\":\"ping\",\"payload\":{\"x\":\"\xC0\xAF\"}}"),
                 false, "UTF-8"},
        // 64 MiB + 1: refused from the prefix alone, nothing is allocated or awaited.
        BadFrame{"oversizedMessage", RawPeer::prefix((64u << 20) + 1), false, "exceeds 64 MiB"},
        BadFrame{"oversizedChunk",
                 QByteArray::fromHex("00000000") + RawPeer::prefix((1u << 20) + 1), true,
                 "exceeds 1 MiB"},
        BadFrame{"truncatedChunk", QByteArray::fromHex("00000000") + RawPeer::prefix(10) + "abc",
                 true, "read failed"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncProtocolTest, readMessage_100000Bytes_isServedBySeveralBoundedReads) {
    TailscaleFFI::Calls calls = g_bridge->calls;
    calls.read = countingRead;
    SyncProtocol protocol = connect(calls);
    const QString pad(100000 - 64, u'y');
    QByteArray body = R"({"type":"memoData","payload":{"pad":")" + pad.toLatin1() + "\"}}";
    m_peer->sendMessage(body);
    // Zeroed after the connection is set up, so that the counts cover this one message.
    g_reads = 0;
    g_largestReadAsked = 0;

    const SyncMessage m = protocol.readMessage();
    EXPECT_EQ(m.payload.value(QStringLiteral("pad")).toString(), pad);
    // 100,004 bytes with the prefix: at least four reads of at most 32,768 bytes.
    EXPECT_GE(g_reads.load(), 4);
    // Equality checks both sides of the limit: no read asks for more than the bridge may be given,
    // and a long body is requested in pieces as large as allowed.
    EXPECT_EQ(g_largestReadAsked.load(), SyncFormat::kMaxIoBytes);
}

TEST_F(SyncProtocolTest, writes_thatReportFewerBytes_continueFromFirstUnwrittenByte) {
    TailscaleFFI::Calls calls = g_bridge->calls;
    calls.write = shortWrite;
    SyncProtocol protocol = connect(calls);
    QByteArray data(150000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        // The value depends on the position, so a piece that is skipped, repeated or sent from the
        // wrong offset shows up in the comparison. The raw bytes are not text, so the JSON message
        // carries them as hex.
        data[i] = static_cast<char>((i * 131) >> 3);
    }
    const SyncMessage message{SyncMessageType::memoData,
                              {{QStringLiteral("pad"), QString::fromLatin1(data.toHex())}}};

    // The peer reads on another thread because the message alone is over 300,000 bytes. If the
    // socket buffers filled up while nobody was reading, writeMessage would block for good.
    auto received = std::async(std::launch::async, [&] {
        const QByteArray json = m_peer->receiveMessage();
        const QByteArray header = m_peer->receive(8);
        // Bytes 4 to 7 of the chunk header are the length; the four before them are the index.
        return std::tuple(json, header,
                          m_peer->receive(qFromBigEndian<quint32>(header.constData() + 4)));
    });
    protocol.writeMessage(message);
    protocol.writeChunk(7, data);
    // get() waits for the peer to finish and rethrows what its thread threw, so a connection that
    // ended early fails the test here.
    const auto [json, header, chunk] = received.get();
    EXPECT_EQ(json, SyncJsonWriter::encode(message.toJson()));
    EXPECT_EQ(header, QByteArray::fromHex("00000007000249f0"));  // index 7, 150,000 bytes
    EXPECT_EQ(chunk, data);
}

TEST_F(SyncProtocolTest, queuedMessages_goOutInOrderInOneWriteBeforeTheNextRead) {
    TailscaleFFI::Calls calls = g_bridge->calls;
    calls.write = countingWrite;
    SyncProtocol protocol = connect(calls);
    g_writes = 0;
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        protocol.queueMessage({SyncMessageType::memoData, {{QStringLiteral("id"), id}}});
    }
    EXPECT_EQ(g_writes.load(), 0);

    // The peer answers only once it has all three, so the read must send them first.
    auto answered = std::async(std::launch::async, [&] {
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids << QString::fromUtf8(m_peer->receiveMessage());
        }
        m_peer->sendMessage(R"({"type":"syncComplete","payload":{}})");
        return ids;
    });
    EXPECT_EQ(protocol.readMessage().type, SyncMessageType::syncComplete);
    EXPECT_EQ(answered.get(),
              (QStringList{QStringLiteral(R"({"type":"memoData","payload":{"id":"a"}})"),
                           QStringLiteral(R"({"type":"memoData","payload":{"id":"b"}})"),
                           QStringLiteral(R"({"type":"memoData","payload":{"id":"c"}})")}));
    // Three queued messages left in a single call to the bridge, made by readMessage before it
    // waited.
    EXPECT_EQ(g_writes.load(), 1);
}

TEST_F(SyncProtocolTest, chunks_emptyAndFull_roundTripThroughPeer) {
    SyncProtocol protocol = connect();
    const QByteArray full(SyncFormat::kChunkBytes, 'z');
    // Eight zero bytes are a whole chunk frame: index 0 and length 0. An empty chunk is valid,
    // unlike an empty message frame, and the read must stop exactly behind it for the second
    // header to be understood.
    m_peer->send(QByteArray::fromHex("0000000000000000") + QByteArray::fromHex("00000001") +
                 RawPeer::prefix(static_cast<quint32>(full.size())) + full);
    const SyncProtocol::Chunk empty = protocol.readChunk();
    EXPECT_EQ(empty.index, 0u);
    EXPECT_TRUE(empty.data.isEmpty());
    const SyncProtocol::Chunk second = protocol.readChunk();
    EXPECT_EQ(second.index, 1u);
    EXPECT_EQ(second.data, full);
}

// The expected strings are the standard digests of the empty input and of "abc", so the helper is
// compared with fixed values and not with another run of itself.
TEST(SyncProtocolHashTest, computeSHA256Bytes_isLowercaseHex) {
    EXPECT_EQ(SyncProtocol::computeSHA256Bytes({}),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(SyncProtocol::computeSHA256Bytes("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

}  // namespace
