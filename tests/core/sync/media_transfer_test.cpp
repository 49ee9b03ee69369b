// Attachment files over a real bridge connection: the sender streams, the receiver
// verifies into temporary files, the main side moves them into place.

#include "support/dev_server_process.h"

#include "core/journal/memo.h"
#include "core/sync/media_transfer.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_protocol_error.h"
#include "core/tailnet/tailscale_ffi.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <future>

namespace {

// The memo lists a video and a document whatever the arguments, so a test that creates neither
// file has a memo with missing attachments. An empty mdFilePath leaves that field at its default.
Memo memoWith(const QStringList &images, const QString &mdFilePath = QString()) {
    Memo m;
    m.id = QStringLiteral("m");
    m.imagePaths = images;
    m.videoPaths = {QStringLiteral("videos/v.mp4")};
    m.filePaths = {QStringLiteral("files/doc.pdf")};
    if (!mdFilePath.isEmpty()) {
        m.mdFilePath = mdFilePath;
    }
    return m;
}

// The content depends on the index alone, so two calls with the same size give equal bytes and a
// test can hash a second copy. Byte 0 is 0; byte 1 is 2654435761 >> 13 = 324027, cut to its low
// eight bits, 187.
QByteArray pattern(qsizetype size) {
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        b[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    return b;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one, which matters where
// an empty file is expected to arrive.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(MediaTransferPathsTest, collectMediaPaths_ordersKindsLeavesOutThumbnailsAndEscapes) {
    // Of the four images just a.png may remain: the others are a thumbnail, an absolute path and a
    // path with "..". None of the files exists, so collecting does not depend on the disk.
    const Memo memo = memoWith(
        {QStringLiteral("memo_images/a.png"), QStringLiteral("memo_images/thumbnails/a.jpg"),
         QStringLiteral("/etc/passwd"), QStringLiteral("memo_images/../settings.hive")},
        QStringLiteral("md_files/doc.md"));
    EXPECT_EQ(MediaTransfer::collectMediaPaths(memo),
              (QStringList{QStringLiteral("memo_images/a.png"), QStringLiteral("videos/v.mp4"),
                           QStringLiteral("files/doc.pdf"), QStringLiteral("md_files/doc.md")}));
    EXPECT_TRUE(MediaTransfer::collectMediaPaths(Memo()).isEmpty());
}

TEST(MediaTransferPathsTest, isSyncablePath_onlyInsideAttachmentDirectories) {
    for (const char *ok : {"memo_images/a.png", "videos/x/y.mp4", "md_files/doc.md"}) {
        EXPECT_TRUE(MediaTransfer::isSyncablePath(QString::fromLatin1(ok))) << ok;
    }
    // Paths are judged as written. "./memo_images/a" and "files/./a" would resolve to places
    // inside an attachment directory and are refused all the same, as are a bare directory name,
    // an empty component and backslashes.
    for (const char *bad :
         {"memos.hive", "tailscale_state/node_identity", "memo_images/../memos.hive", "/tmp/x",
          "memo_images", "memo_images//a", "./memo_images/a", "files/./a", "files\\..\\x"}) {
        EXPECT_FALSE(MediaTransfer::isSyncablePath(QString::fromLatin1(bad))) << bad;
    }
}

TEST(MediaTransferPathsTest, hasAllMediaFiles_needsEveryListedFile) {
    QTemporaryDir base;
    const Memo memo = memoWith({QStringLiteral("memo_images/a.png")});
    // A memo without attachments has nothing that could be missing.
    EXPECT_TRUE(MediaTransfer::hasAllMediaFiles(Memo(), base.path()));
    writeFile(base.filePath(QStringLiteral("memo_images/a.png")), "a");
    writeFile(base.filePath(QStringLiteral("videos/v.mp4")), "v");
    // The document that memoWith adds is still absent here.
    EXPECT_FALSE(MediaTransfer::hasAllMediaFiles(memo, base.path()));
    // An empty file counts as present.
    writeFile(base.filePath(QStringLiteral("files/doc.pdf")), "");
    EXPECT_TRUE(MediaTransfer::hasAllMediaFiles(memo, base.path()));
}

// The suite shares one node, which dials its own listener, so both ends of a connection live in
// this process. Each test gets a fresh pair of connections with a SyncProtocol on either end, plus
// empty source and target directories.
class MediaTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testApplication();
        s_server = std::make_unique<DevServerProcess>();
        QString error;
        s_ffi = TailscaleFFI::loadFrom(QStringLiteral(TARNO_BRIDGE_PATH), &error);
        // Must be an ASSERT, since the next line dereferences s_ffi.
        ASSERT_TRUE(s_ffi) << error.toStdString();
        s_node = s_ffi->calls.newNode();
        // State directory, control address and auth key are all given to the node before up()
        // starts it.
        s_ffi->setDir(s_node, s_state->path());
        s_ffi->setControlUrl(s_node, s_server->url().toString());
        s_ffi->setAuthKey(s_node, s_server->authKey(QStringLiteral("media@example.com")));
        ASSERT_EQ(s_ffi->calls.up(s_node), 0);
        s_listener = s_ffi->listenTcp(s_node, QStringLiteral(":19023"));
        ASSERT_GT(s_listener, 0);
    }
    static void TearDownTestSuite() {
        // The node is closed through s_ffi, so this has to come before the library handle is
        // released; the server it talks to goes last.
        s_ffi->calls.close(s_node);
        s_ffi.reset();
        s_server.reset();
    }

    void SetUp() override {
        // The dial returns before accept is called, which lets one thread set up both ends.
        m_senderConn = s_ffi->dialTcp(s_node, s_ffi->ips(s_node) + QStringLiteral(":19023"));
        m_receiverConn = s_ffi->calls.accept(s_listener, s_node);
        ASSERT_GT(m_senderConn, 0);
        ASSERT_GT(m_receiverConn, 0);
        m_sender = std::make_unique<SyncProtocol>(s_ffi, m_senderConn, s_node);
        m_receiver = std::make_unique<SyncProtocol>(s_ffi, m_receiverConn, s_node);
    }
    void TearDown() override {
        s_ffi->calls.closeConn(m_senderConn);
        s_ffi->calls.closeConn(m_receiverConn);
    }

    // Runs the receiving side here while `send` runs on a worker; returns the files that
    // arrived, already moved into `m_to`.
    QStringList receiveWhile(const std::function<void()> &send) {
        // The async policy is required: a deferred task would not start until get(), while the
        // receiver below would already be waiting for its data.
        auto sending = std::async(std::launch::async, [&] {
            send();
            // The message that ends a sequence gets no ack, so nothing after it would show that it
            // had left; the flush sends it on before the worker finishes.
            m_sender->flush();
        });
        QStringList stored;
        MediaTransfer::receiveMediaFiles(
            *m_receiver, m_to.path(), [&](const QString &path, const QString &tempPath) {
                // The callback gets a verified temporary file and has to move it into place
                // itself. The list keeps the order of arrival.
                EXPECT_TRUE(MediaTransfer::storeReceivedFile(m_to.path(), path, tempPath));
                stored << path;
            });
        // Waits for the worker and rethrows what it threw. It also makes the variables written by
        // the send lambda ready to read in the calling test.
        sending.get();
        return stored;
    }

    static inline std::unique_ptr<DevServerProcess> s_server;
    // Not reset with the other statics, so the state directory is still there when the node is
    // closed.
    static inline std::unique_ptr<QTemporaryDir> s_state = std::make_unique<QTemporaryDir>();
    static inline std::shared_ptr<const TailscaleFFI> s_ffi;
    static inline int64_t s_node = 0;
    static inline int64_t s_listener = 0;
    int64_t m_senderConn = 0, m_receiverConn = 0;
    std::unique_ptr<SyncProtocol> m_sender, m_receiver;
    QTemporaryDir m_from, m_to;
};

TEST_F(MediaTransferTest, filesArriveByteIdenticalAndMissingOnesAreSkipped) {
    // Large enough for three chunks, so that reassembly is tested and not just a single write.
    const QByteArray big = pattern(2500000);
    writeFile(m_from.filePath(QStringLiteral("memo_images/a.png")), big);
    writeFile(m_from.filePath(QStringLiteral("memo_images/thumbnails/a.jpg")), "thumb");
    writeFile(m_from.filePath(QStringLiteral("files/doc.pdf")), QByteArray());
    writeFile(m_from.filePath(QStringLiteral("md_files/doc.md")), "# doc");
    // Already at the target, to show that an arriving file replaces the one there.
    writeFile(m_to.filePath(QStringLiteral("md_files/doc.md")), "an older version");
    // "videos/v.mp4" does not exist on the sending side.
    const Memo memo = memoWith(
        {QStringLiteral("memo_images/a.png"), QStringLiteral("memo_images/thumbnails/a.jpg")},
        QStringLiteral("md_files/doc.md"));

    int sent = 0;
    const QStringList stored =
        receiveWhile([&] { sent = MediaTransfer::sendMediaFiles(*m_sender, memo, m_from.path()); });
    // The memo lists five paths; the thumbnail is left out and the video does not exist, which
    // leaves three.
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(stored,
              (QStringList{QStringLiteral("memo_images/a.png"), QStringLiteral("files/doc.pdf"),
                           QStringLiteral("md_files/doc.md")}));
    EXPECT_EQ(readFile(m_to.filePath(QStringLiteral("memo_images/a.png"))), big);
    EXPECT_EQ(readFile(m_to.filePath(QStringLiteral("files/doc.pdf"))), QByteArray());
    EXPECT_EQ(readFile(m_to.filePath(QStringLiteral("md_files/doc.md"))), QByteArray("# doc"));
    EXPECT_FALSE(QFile::exists(m_to.filePath(QStringLiteral("memo_images/thumbnails/a.jpg"))));
    // Nothing remains among the temporary files once each one has been moved.
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_to.path())).isEmpty());
}

TEST_F(MediaTransferTest, sender_splitsIntoMebibyteChunksAndSendsEmptyFileAsOneEmptyChunk) {
    writeFile(m_from.filePath(QStringLiteral("memo_images/a.png")), pattern(2500000));
    writeFile(m_from.filePath(QStringLiteral("files/doc.pdf")), QByteArray());
    const Memo memo = memoWith({QStringLiteral("memo_images/a.png")});
    // The sender needs a thread of its own because this test plays the receiver by hand and
    // answers each file.
    auto sending = std::async(std::launch::async, [&] {
        MediaTransfer::sendMediaFiles(*m_sender, memo, m_from.path());
        m_sender->flush();
    });

    const SyncMessage image = m_receiver->readMessage();
    EXPECT_EQ(image.payload.value(QStringLiteral("chunks")).toInteger(), 3);
    EXPECT_EQ(image.payload.value(QStringLiteral("size")).toInteger(), 2500000);
    // The hash covers the whole file, not the single chunks.
    EXPECT_EQ(image.payload.value(QStringLiteral("sha256")).toString(),
              SyncProtocol::computeSHA256Bytes(pattern(2500000)));
    // Two full chunks make 2097152 bytes, and the remaining 402848 bring the sum to 2500000.
    for (const qsizetype expected : {1048576, 1048576, 402848}) {
        EXPECT_EQ(m_receiver->readChunk().data.size(), expected);
    }
    // The ack carries no fields, and that is enough for the sender to go on to the next file.
    m_receiver->writeMessage({SyncMessageType::fileAck, {}});
    // The video is missing from the source directory, so the next header belongs to the empty
    // document.
    const SyncMessage empty = m_receiver->readMessage();
    EXPECT_EQ(empty.payload.value(QStringLiteral("chunks")).toInteger(), 1);
    EXPECT_EQ(empty.payload.value(QStringLiteral("sha256")).toString(),
              SyncProtocol::computeSHA256Bytes({}));
    EXPECT_TRUE(m_receiver->readChunk().data.isEmpty());
    m_receiver->writeMessage({SyncMessageType::fileAck, {}});
    // A header without a path and with zero chunks marks the end of the sequence.
    const SyncMessage end = m_receiver->readMessage();
    EXPECT_EQ(end.type, SyncMessageType::fileHeader);
    EXPECT_EQ(end.payload.value(QStringLiteral("path")).toString(), QString());
    EXPECT_EQ(end.payload.value(QStringLiteral("chunks")).toInteger(), 0);
    sending.get();
}

// A hand-written sender: header + chunks, then the ack it gets back.
SyncMessage sendRaw(SyncProtocol &p, const QString &path, const QByteArray &bytes,
                    const QString &sha256) {
    // The count is fixed at one chunk, so the bytes must fit into one. The hash comes from the
    // caller, which lets a test announce a wrong one.
    p.writeMessage({SyncMessageType::fileHeader,
                    {{QStringLiteral("path"), path},
                     {QStringLiteral("size"), bytes.size()},
                     {QStringLiteral("sha256"), sha256},
                     {QStringLiteral("chunks"), 1}}});
    p.writeChunk(0, bytes);
    // Waits for the receiver's answer, so this has to run on the worker while the receiver is
    // active.
    return p.readMessage();
}

TEST_F(MediaTransferTest, receiver_refusesCorruptAndEscapingFilesAndGoesOn) {
    // The target of the escaping path below; its content must still be "box" at the end.
    writeFile(m_to.filePath(QStringLiteral("memos.hive")), "box");
    QList<SyncMessage> acks;
    const QStringList stored = receiveWhile([&] {
        const QByteArray data("payload");
        const QString sha = SyncProtocol::computeSHA256Bytes(data);
        // Two letters are swapped but the length is still 7, so the size agrees and the hash alone
        // gives it away.
        acks << sendRaw(*m_sender, QStringLiteral("memo_images/bad.png"), "paylaod", sha);
        // Here and in the next call data and hash agree, so the path is the sole reason for
        // refusal.
        acks << sendRaw(*m_sender, QStringLiteral("memo_images/../memos.hive"), data, sha);
        acks << sendRaw(*m_sender, QStringLiteral("tailscale_state/node_identity"), data, sha);
        // Comes last to show that the stream is still in step: the receiver must have consumed the
        // chunks of the refused files to find this header.
        acks << sendRaw(*m_sender, QStringLiteral("memo_images/good.png"), data, sha);
        m_sender->writeMessage({SyncMessageType::syncComplete, {}});  // also ends a sequence
    });
    ASSERT_EQ(acks.size(), 4);
    // A refused file is still acknowledged, with "ok" false, so that the sender does not wait for
    // nothing.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(acks[i].type, SyncMessageType::fileAck);
        EXPECT_FALSE(acks[i].payload.value(QStringLiteral("ok")).toBool()) << i;
    }
    EXPECT_TRUE(acks[3].payload.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(acks[3].payload.value(QStringLiteral("path")).toString(),
              QStringLiteral("memo_images/good.png"));
    EXPECT_EQ(stored, QStringList{QStringLiteral("memo_images/good.png")});
    EXPECT_EQ(readFile(m_to.filePath(QStringLiteral("memos.hive"))), QByteArray("box"));
    EXPECT_FALSE(QFile::exists(m_to.filePath(QStringLiteral("memo_images/bad.png"))));
    // Not even the parent directory of a refused path is created.
    EXPECT_FALSE(QDir(m_to.filePath(QStringLiteral("tailscale_state"))).exists());
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_to.path())).isEmpty());
}

// Files of several chunks, written to disk while later chunks are still on the way.
TEST_F(MediaTransferTest, receiver_severalChunksWithOneByteFlipped_acksFalseAndKeepsNothing) {
    // Three full chunks and a rest of 5 bytes, four chunks in all.
    QByteArray bytes = pattern(3 * SyncFormat::kChunkBytes + 5);
    const QString sha = SyncProtocol::computeSHA256Bytes(bytes);
    // Flipped after hashing, in the second byte of the third chunk. Size and chunk count stay
    // right, so the damage shows when the hash of the whole file is compared.
    bytes[2 * SyncFormat::kChunkBytes + 1] ^= 1;
    SyncMessage ack;
    const QStringList stored = receiveWhile([&] {
        m_sender->writeMessage({SyncMessageType::fileHeader,
                                {{QStringLiteral("path"), QStringLiteral("files/big.bin")},
                                 {QStringLiteral("size"), bytes.size()},
                                 {QStringLiteral("sha256"), sha},
                                 {QStringLiteral("chunks"), 4}}});
        for (int k = 0; k < 4; ++k) {
            // Chunks 0 to 2 are full slices; chunk 3 starts at three times the chunk size and
            // takes the last 5 bytes.
            m_sender->writeChunk(k, QByteArrayView(bytes)
                                        .sliced(k * SyncFormat::kChunkBytes)
                                        .first(k < 3 ? SyncFormat::kChunkBytes : 5));
        }
        ack = m_sender->readMessage();
        // A header with an empty payload ends the sequence, so receiveMediaFiles returns normally
        // after the refusal.
        m_sender->writeMessage({SyncMessageType::fileHeader, {}});
    });
    EXPECT_FALSE(ack.payload.value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_FALSE(QFile::exists(m_to.filePath(QStringLiteral("files/big.bin"))));
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_to.path())).isEmpty());
}

TEST_F(MediaTransferTest, receiver_connectionCutInsideFile_endsExchangeAndKeepsNothing) {
    const QByteArray bytes = pattern(SyncFormat::kChunkBytes);
    // Three chunks are announced but just two are written before the connection closes, so the
    // file can never be completed.
    m_sender->writeMessage(
        {SyncMessageType::fileHeader,
         {{QStringLiteral("path"), QStringLiteral("files/big.bin")},
          {QStringLiteral("size"), static_cast<qint64>(3 * SyncFormat::kChunkBytes)},
          {QStringLiteral("sha256"), QString()},
          {QStringLiteral("chunks"), 3}}});
    m_sender->writeChunk(0, bytes);
    m_sender->writeChunk(1, bytes);
    s_ffi->calls.closeConn(m_senderConn);
    // Unlike a bad hash or path, which costs one file, a broken connection ends the whole exchange
    // with an exception.
    EXPECT_THROW(MediaTransfer::receiveMediaFiles(*m_receiver, m_to.path(),
                                                  [](const QString &, const QString &) {}),
                 SyncProtocolError);
    // The part received so far must not stay behind as a temporary file.
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_to.path())).isEmpty());
}

TEST_F(MediaTransferTest, receiver_headerAnnouncingMoreChunksThanItsSize_endsExchange) {
    // Ten bytes fit into one chunk, so a count of 100000 contradicts the size. No chunk follows,
    // which means that the header alone has to cause the exception.
    m_sender->writeMessage({SyncMessageType::fileHeader,
                            {{QStringLiteral("path"), QStringLiteral("files/x")},
                             {QStringLiteral("size"), 10},
                             {QStringLiteral("sha256"), QString()},
                             {QStringLiteral("chunks"), 100000}}});
    EXPECT_THROW(MediaTransfer::receiveMediaFiles(*m_receiver, m_to.path(),
                                                  [](const QString &, const QString &) {}),
                 SyncProtocolError);
}

TEST(MediaTransferStoreTest, storeReceivedFile_refusesPathsOutsideAttachmentDirectories) {
    QTemporaryDir base;
    const QString temp = base.filePath(QStringLiteral("t.part"));
    writeFile(temp, "x");
    // The path is checked here again, independently of the receiver, and a refusal is reported by
    // the return value.
    EXPECT_FALSE(MediaTransfer::storeReceivedFile(base.path(), QStringLiteral("memos.hive"), temp));
    // The temporary file is deleted on refusal too, so the caller has nothing left to clean up.
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(QFile::exists(base.filePath(QStringLiteral("memos.hive"))));
}

}  // namespace
