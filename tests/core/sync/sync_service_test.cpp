// SyncService as one device (A) against a second device (B) in the same process: both
// are tailnet nodes of the stand-in bridge, registered with the development server on
// loopback, and talk over real TCP. B is either a bare listener worker on its own
// snapshot (whose messages the test reads) or a hand-written peer speaking the frames.

#include "support/dev_server_process.h"

#include "core/calendar/google_account.h"
#include "core/common/value_notifier.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo.h"
#include "core/journal/memo_change_notifier.h"
#include "core/journal/memo_commands.h"
#include "core/platform/platform_plugins.h"
#include "core/security/password_store.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/sync/media_transfer.h"
#include "core/sync/sync_client_worker.h"
#include "core/sync/sync_completion_counter.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_listener_worker.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_worker_message.h"
#include "core/sync/tailnet_sync_coordinator.h"
#include "core/tailnet/peer_device.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_ffi.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"
#include "support/await.h"
#include "support/fake_credential_store.h"
#include "support/stored_record.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace M = SyncWorkerMessages;
using namespace std::chrono_literals;

// Three times, one hour apart and in ascending order; the tests use them to decide which version
// of a memo is the newer one.
const QString kT1 = QStringLiteral("2026-03-01T10:00:00.000");
const QString kT2 = QStringLiteral("2026-03-01T11:00:00.000");
const QString kT3 = QStringLiteral("2026-03-01T12:00:00.000");

// Uses createdAt for all three times the constructor takes and leaves updatedAt empty unless one
// is given. Both texts must be valid ISO times, since the first parse result is dereferenced
// unchecked by this helper.
Memo memo(const QString &id, const QString &createdAt,
          const std::optional<QString> &updatedAt = std::nullopt) {
    const DateTime t = *DateTime::parseIso(createdAt);
    Memo m(id, t, t, QStringLiteral("memo ") + id, t);
    if (updatedAt) {
        m.updatedAt = DateTime::parseIso(*updatedAt);
    }
    return m;
}

// Repeatable content that varies with the position and the seed. A lost, repeated or misplaced
// chunk therefore changes the bytes, and with them the digest.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        b[i] = static_cast<char>((i * 2654435761u + static_cast<unsigned>(seed)) >> 11);
    }
    return b;
}

// Creates the missing folders on the way, so tests can name paths such as memo_images/a.png in an
// empty directory. A failed open ends this helper, not the calling test.
void writeFile(const QString &base, const QString &path, const QByteArray &bytes) {
    const QString location = base + u'/' + path;
    QDir().mkpath(QFileInfo(location).absolutePath());
    QFile f(location);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so the result does not tell a missing file from an
// empty one. Where that matters, the tests ask QFileInfo.
QByteArray readFile(const QString &location) {
    QFile f(location);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The service under test with the node and the memo commands it follows, made once per
// process: the fixture's suites share it.
struct ServiceUnderTest {
    // Runs once all members below exist, which the coordinator needs because it ties the sync
    // service and the registry together.
    ServiceUnderTest() { TailnetSyncCoordinator::init(sync, registry); }
    // Each test opens it on its own data directory.
    PlatformPlugins platform;
    // Members are built in the order written here and the later ones take references to earlier
    // ones, so moving journal, peers or tailnet below their users would hand out references to
    // objects not yet constructed.
    HiveService journal;
    AppSettings settings{journal.settingsBox(), platform};
    PeerDirectory peers{journal.settingsBox()};
    TailscaleService tailnet{peers, journal.paths()};
    TailscaleAuthService registry{tailnet, settings, peers};
    MemoCommands commands{journal};
    // Each test brings it up again on its own data directory.
    SecurityService security{journal, platform};
    SyncService sync{journal, peers, commands.localChanges(), tailnet, registry, security};
};

// Built at the first call and kept until the process ends. The fixture makes that call after
// testApplication(), so the application object is there when the services are constructed.
ServiceUnderTest &underTest() {
    static ServiceUnderTest underTest;
    return underTest;
}
SyncService &service() {
    return underTest().sync;
}
HiveService &journal() {
    return underTest().journal;
}
PeerDirectory &peers() {
    return underTest().peers;
}
TailscaleService &tailnet() {
    return underTest().tailnet;
}
TailscaleAuthService &registry() {
    return underTest().registry;
}
MemoCommands &commands() {
    return underTest().commands;
}
SecurityService &security() {
    return underTest().security;
}

// Sets the limits of exchanges that start from now on, and restarts A's listener under
// them; the defaults come back at the end of the scope.
class LimitsScope {
public:
    // The old limits are read in the initialiser list, before the body replaces them. The new
    // listener's handle arrives later, so a test that dials A afterwards first waits for
    // listenerHandle() to be positive.
    explicit LimitsScope(const SyncLimits &limits) : m_previous(service().limits()) {
        service().setLimits(limits);
        service().stopListener();
        service().startListener();
    }
    // Puts the values back without another restart. The services outlive the test, so the limits
    // would otherwise carry over into the next one.
    ~LimitsScope() { service().setLimits(m_previous); }

private:
    SyncLimits m_previous;
};

// Opens an exchange as a client holding only `memo`.
void offerOnly(SyncProtocol &peer, const Memo &memo) {
    peer.writeMessage(
        SyncMessage{SyncMessageType::syncRequest,
                    {{QStringLiteral("digests"), QJsonArray{MemoDigest::fromMemo(memo).toJson()}},
                     {QStringLiteral("tombstones"), QJsonArray()}}});
}

// Sends one file of a media sequence in one chunk; whether the receiver took it.
bool sendOneFile(SyncProtocol &peer, const QString &path, const QByteArray &bytes,
                 const QString &sha) {
    peer.writeMessage(SyncMessage{SyncMessageType::fileHeader,
                                  {{QStringLiteral("path"), path},
                                   {QStringLiteral("size"), bytes.size()},
                                   {QStringLiteral("sha256"), sha},
                                   {QStringLiteral("chunks"), 1}}});
    peer.writeChunk(0, bytes);
    const SyncMessage ack = peer.readMessage();
    EXPECT_EQ(ack.type, SyncMessageType::fileAck);
    EXPECT_EQ(ack.payload.value(QStringLiteral("path")), path);
    // A refused file is answered with ok = false and the exchange goes on, so several refusals can
    // be tested over one connection.
    return ack.payload.value(QStringLiteral("ok")).toBool();
}

// A header with an empty path closes the file sequence of a memo. It is needed even when no file
// was sent, because the receiver has no other sign that the files are over.
void endFiles(SyncProtocol &peer) {
    peer.writeMessage(SyncMessage{SyncMessageType::fileHeader,
                                  {{QStringLiteral("path"), QString()},
                                   {QStringLiteral("size"), 0},
                                   {QStringLiteral("sha256"), QString()},
                                   {QStringLiteral("chunks"), 0}}});
}

// The "[SyncService]" lines written while it lives.
class SyncLog {
public:
    // Qt takes a plain function as its message handler, so the lines and the previous handler are
    // static. That allows one SyncLog at a time; a second one would save this handler as the
    // previous and call itself.
    SyncLog() { s_previous = qInstallMessageHandler(&SyncLog::handle); }
    ~SyncLog() {
        // The handler is taken out before the lines are cleared, so the next test starts with an
        // empty list.
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    // Looks for part of a line, so callers can leave out the varying end of a message.
    static bool contains(const QString &text) {
        return std::any_of(s_lines.cbegin(), s_lines.cend(),
                           [&](const QString &line) { return line.contains(text); });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.startsWith(QStringLiteral("[SyncService]"))) {
            s_lines.append(text);
        }
        // Passes each message on, also the collected ones, so the test's normal output stays
        // complete.
        if (s_previous != nullptr) {
            s_previous(type, context, text);
        }
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// Runs the event loop until `done` holds; fails after 20 s.
void waitUntil(const std::function<bool()> &done) {
    // Gives the loop something to wait on: a finished exchange wakes it early, and otherwise it
    // looks again after 50 ms. The condition may be about anything, not just this counter.
    QSignalSpy spy(&service().syncCompletionCounter(), &SyncCompletionCounter::changed);
    QElapsedTimer timer;
    timer.start();
    // Checked before the first wait, so a condition that already holds returns without running the
    // event loop. Messages still queued are then not delivered by this call.
    while (!done()) {
        // Leaves this helper and not the test. The test goes on to its own checks, and to the join
        // of any threads it started.
        ASSERT_LT(timer.elapsed(), 20000) << "timed out";
        spy.wait(50);
    }
}

// While alive, no new thread can be created in this process: the stacks that glibc keeps
// from ended threads for reuse are held by threads waiting here, and the address space
// is capped just above what is in use, below the size of any new thread's stack.
class ThreadStarvation {
public:
    ThreadStarvation() {
        // Started while the limit is still normal. New threads take the stacks glibc has kept, so
        // these holders use up the supply that a sync worker could otherwise be given.
        for (int i = 0; i < kHolders; ++i) {
            m_holders.emplace_back(QThread::create([this] {
                m_started.release();
                m_release.acquire();
            }));
            m_holders.back()->start();
        }
        // Waits until all holders run at the same moment. If one could end before the next
        // started, a single stack would be passed along and the others would stay free for reuse.
        m_started.acquire(kHolders);
        getrlimit(RLIMIT_AS, &m_previous);
        // Lowers the soft limit and leaves the hard one as it was, because an ordinary process may
        // raise its soft limit again up to the hard one.
        const rlimit capped{usedAddressSpace() + kHeadroomBytes, m_previous.rlim_max};
        m_active = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~ThreadStarvation() {
        // The limit goes back before the holders are let go. They are then joined here, in the
        // body, because the semaphores they use are declared after m_holders and so are destroyed
        // first.
        setrlimit(RLIMIT_AS, &m_previous);
        m_release.release(kHolders);
        for (const auto &holder : m_holders) {
            holder->wait();
        }
    }
    bool isActive() const { return m_active; }

private:
    // With 40 MiB of kept stacks at 2 MiB or more each, at most 20 can be waiting for reuse, so 24
    // holders take them all.
    static constexpr int kHolders = 24;                // glibc keeps up to 40 MiB of stacks
    static constexpr rlim_t kHeadroomBytes = 1 << 20;  // a thread stack takes 2 MiB or more

    static rlim_t usedAddressSpace() {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) {
            return RLIM_INFINITY;
        }
        // The first field of statm is the size of the address space in pages: 50,000 pages of
        // 4,096 bytes give 204,800,000 bytes.
        return statm.readAll().split(' ').value(0).toULongLong() *
               static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    }

    std::vector<std::unique_ptr<QThread>> m_holders;
    QSemaphore m_started;
    QSemaphore m_release;
    rlimit m_previous{};
    bool m_active = false;
};

// The services live as long as the process, while the directories, B's node and B's messages
// belong to one test. SetUp therefore moves A to a fresh directory and a new user, and TearDown
// disconnects it again, so that each test begins with an empty journal.
class SyncServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testApplication();
        s_server = std::make_unique<DevServerProcess>();
        s_server->useInThisProcess();
        ASSERT_TRUE(tailnet().initBindings());
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        // The credential store and the journal are in place before security().init(), as the
        // security service was built on both.
        underTest().platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
        journal().init(m_dirA.path());
        await(security().init());
        // Counts the tests of the process so that each has its own user. A and B sign in with the
        // same address and belong together, while devices left by an earlier test are another
        // user's.
        static int tests = 0;
        const QString email = QStringLiteral("sync%1@example.com").arg(++tests);
        await(tailnet().connect(s_server->authKey(email)));
        ASSERT_EQ(tailnet().statusNotifier().value(), TailscaleStatus::connected);
        // A connected status does not yet mean that the listener is open. Tests that dial A right
        // away rely on this wait.
        waitUntil([] { return service().listenerHandle() > 0; });
        m_ipA = tailnet().ipNotifier().value().value_or(QString());

        // B is a second node in the same loaded bridge, driven through the bare calls. It has no
        // service and no journal, so what it receives changes nothing unless a test does something
        // with it.
        const auto &ffi = *tailnet().binding();
        m_nodeB = ffi.calls.newNode();
        ffi.setDir(m_nodeB, m_stateB.path());
        ffi.setHostname(m_nodeB, QStringLiteral("tarno-linux-peer%1").arg(tests));
        ffi.setControlUrl(m_nodeB, s_server->url().toString());
        ffi.setAuthKey(m_nodeB, s_server->authKey(email));
        ASSERT_EQ(ffi.calls.up(m_nodeB), 0);
        m_ipB = ffi.ips(m_nodeB);
    }
    void TearDown() override {
        // B's worker uses m_nodeB on its own thread, so it is stopped and joined before the node
        // is closed.
        if (m_listenerB) {
            m_listenerB->stop();
            m_listenerB->wait();
        }
        await(tailnet().disconnect());
        tailnet().binding()->calls.close(m_nodeB);
        // Comes after the disconnect, so the service no longer has a connection when its boxes
        // close, and before the fixture deletes the directory they lie in.
        journal().close();
    }

    // Serves B's snapshot on B's tailnet address; its messages land in m_messagesB.
    void startListenerB(SyncSnapshot snapshot) {
        snapshot.basePath = m_dirB.path();
        m_listenerB =
            std::make_unique<SyncListenerWorker>(tailnet().binding(), m_nodeB, std::move(snapshot));
        // m_context lives on the test's thread, so a message emitted on the worker's thread is
        // queued and appended here. m_messagesB needs no lock for that reason, but it grows only
        // while the event loop runs, so tests wait for a message before they count.
        QObject::connect(m_listenerB.get(), &SyncWorker::message, &m_context,
                         [this](const SyncWorkerMessage &m) { m_messagesB.append(m); });
        m_listenerB->start();
        // The handle message shows that B's socket is open. Without the wait A could dial too
        // early and treat B as offline.
        waitUntil([this] { return hasMessage<M::ListenerHandle>(); });
    }
    template <typename Kind>
    bool hasMessage() const {
        return countOf<Kind>() > 0;
    }
    template <typename Kind>
    qsizetype countOf() const {
        return messagesOf<Kind>().size();
    }
    // Picks one kind out of the recorded variants, as copies in the order of arrival, so a test
    // can check both how many there were and which came first.
    template <typename Kind>
    QList<Kind> messagesOf() const {
        QList<Kind> out;
        for (const SyncWorkerMessage &m : m_messagesB) {
            if (const auto *kind = std::get_if<Kind>(&m)) {
                out.append(*kind);
            }
        }
        return out;
    }

    // Hands over the complete list. A second call in the same test replaces the first one's peers,
    // which the offline test uses to leave just the unreachable address.
    void addPeers(const QStringList &ips) {
        QList<PeerDevice> devices;
        for (const QString &ip : ips) {
            devices.append(PeerDevice{QStringLiteral("peer-") + ip, QStringLiteral("Peer ") + ip,
                                      ip, std::nullopt});
        }
        await(peers().setPeerDevices(devices));
    }
    // Empty both for a peer that has not been reached and for an address that is not in the list.
    std::optional<QString> lastSyncOf(const QString &ip) const {
        for (const PeerDevice &p : peers().getPeerDevices()) {
            if (p.tailscaleIp == ip) {
                return p.lastSyncTime;
            }
        }
        return std::nullopt;
    }

    static inline std::unique_ptr<DevServerProcess> s_server;
    // New for each test and removed with the fixture: A's data, B's data and the state of B's node
    // are kept apart, so a file found under one of them tells which side wrote it.
    QTemporaryDir m_dirA;
    QTemporaryDir m_dirB;
    QTemporaryDir m_stateB;
    QString m_ipA;
    QString m_ipB;
    int64_t m_nodeB = 0;
    QObject m_context;
    std::unique_ptr<SyncListenerWorker> m_listenerB;
    QList<SyncWorkerMessage> m_messagesB;
};

TEST_F(SyncServiceTest, pass_movesNewerMemosBothWaysWithFilesAndTombstones) {
    // A: its own memo with an image (and a thumbnail that never travels), a memo both
    // hold alike, an older version of a memo B edited, and a deletion B has not seen.
    Memo own = memo(QStringLiteral("a-own"), kT1);
    own.imagePaths = {QStringLiteral("memo_images/a.png"),
                      QStringLiteral("memo_images/thumbnails/a.png")};
    const QByteArray image = pattern(2'500'000, 1);  // three chunk frames
    writeFile(m_dirA.path(), QStringLiteral("memo_images/a.png"), image);
    writeFile(m_dirA.path(), QStringLiteral("memo_images/thumbnails/a.png"), "thumb");
    await(journal().addMemo(own));
    await(journal().addMemo(memo(QStringLiteral("shared"), kT1, kT2)));
    // A's version was changed at kT2 and B's at kT3, so B's must win. "shared" has the same times
    // on both sides and must not travel at all.
    await(journal().addMemo(memo(QStringLiteral("edited"), kT1, kT2)));
    await(journal().addTombstone(QStringLiteral("gone")));

    // B: a memo with an empty file and a markdown document, the shared one, the newer
    // edit, and the memo A deleted (edited later: the deletion still wins).
    Memo fromB = memo(QStringLiteral("b-own"), kT2);
    fromB.filePaths = {QStringLiteral("files/empty.bin")};
    fromB.mdFilePath = QStringLiteral("md_files/doc.md");
    writeFile(m_dirB.path(), QStringLiteral("files/empty.bin"), QByteArray());
    writeFile(m_dirB.path(), QStringLiteral("md_files/doc.md"), "# doc");
    Memo newer = memo(QStringLiteral("edited"), kT1, kT3);
    newer.content = QStringLiteral("edited on B");
    SyncSnapshot b;
    b.memos = {storedRecord(fromB), storedRecord(memo(QStringLiteral("shared"), kT1, kT2)),
               storedRecord(newer), storedRecord(memo(QStringLiteral("gone"), kT1, kT3))};
    // B has a password; A has none yet.
    b.pbkdf2Salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=");
    b.passwordHash = QStringLiteral("aGPtbEhbo4cvZVNexQRneLzlq9wcNYCbmUKzdHdet9t=");
    b.passwordChangedAt = QStringLiteral("2024-03-01T11:00:00.000Z");
    // Checks the starting point of the password part: A can be seen to adopt B's password data
    // only if it had none before.
    ASSERT_EQ(security().state(), SecurityState::virgin);
    startListenerB(b);
    addPeers({m_ipB});
    // The counter belongs to the shared service and keeps the passes of earlier tests, so the
    // check further down is on the difference.
    const int completionsBefore = service().syncCompletionCounter().value();

    await(service().triggerSync());
    // The awaited future covers A's side. B's messages arrive through the event queue, and its
    // last one may come after A is done, so the counts below have to wait for it.
    waitUntil([this] { return hasMessage<M::SyncCompleted>(); });

    // A took B's new memo with both files, and the newer edit.
    ASSERT_TRUE(journal().getMemoById(QStringLiteral("b-own")));
    EXPECT_EQ(journal().getMemoById(QStringLiteral("edited"))->content,
              QStringLiteral("edited on B"));
    // readFile would return the same for a missing file, so the empty one is checked for
    // existence.
    EXPECT_TRUE(QFileInfo(m_dirA.path() + QStringLiteral("/files/empty.bin")).isFile());
    EXPECT_EQ(readFile(m_dirA.path() + QStringLiteral("/md_files/doc.md")), "# doc");
    EXPECT_FALSE(journal().getMemoById(QStringLiteral("gone")));
    // Received files are first written to this directory. Nothing may stay behind once the pass
    // has put them in their place.
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_dirA.path())).isEmpty());

    // B was told to store A's memo with its image (not the thumbnail) and to delete
    // "gone"; nothing else moved.
    const auto stored = messagesOf<M::StoreMemos>();
    // One memo in one batch: "shared" was equal and "edited" was newer on B, so neither is sent to
    // B.
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(stored[0].memos.size(), 1);
    EXPECT_EQ(stored[0].memos[0].id, QStringLiteral("a-own"));
    const auto files = messagesOf<M::StoreFile>();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, QStringLiteral("memo_images/a.png"));
    // B's worker reports the file and nobody moves it here, so the complete image is still at its
    // temporary path.
    EXPECT_EQ(readFile(files[0].tempPath), image);
    const auto tombstones = messagesOf<M::ApplyTombstone>();
    ASSERT_EQ(tombstones.size(), 1);
    EXPECT_EQ(tombstones[0].memoId, QStringLiteral("gone"));

    // B's password data put A into recovery.
    waitUntil([] { return security().state() == SecurityState::recovery; });
    EXPECT_EQ(security().passwords().getPasswordHash(), b.passwordHash);

    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
    EXPECT_EQ(service().syncStateNotifier().value(), SyncState::idle);
    EXPECT_FALSE(service().progressNotifier().value());
    EXPECT_EQ(service().syncCompletionCounter().value(), completionsBefore + 1);
    EXPECT_TRUE(lastSyncOf(m_ipB));
    // The list shown by the registry must match the stored one after the pass has written the time
    // of the last sync into it.
    EXPECT_EQ(registry().peerDevicesNotifier().value(), peers().getPeerDevices());
}

TEST_F(SyncServiceTest, pass_memoWithMissingFile_isFetchedAgainWithItsFile) {
    // Both hold the same version, but A lost the video: A does not announce the memo, so
    // B sends it again with the file.
    Memo m = memo(QStringLiteral("video-memo"), kT1);
    m.videoPaths = {QStringLiteral("videos/clip.mp4")};
    // Stores the memo alone; the video it names is deliberately not written to A's directory.
    await(journal().addMemo(m));
    const QByteArray clip = pattern(70'000, 2);
    writeFile(m_dirB.path(), QStringLiteral("videos/clip.mp4"), clip);
    SyncSnapshot b;
    b.memos = {storedRecord(m)};
    startListenerB(b);
    addPeers({m_ipB});

    await(service().triggerSync());
    EXPECT_EQ(readFile(m_dirA.path() + QStringLiteral("/videos/clip.mp4")), clip);
    EXPECT_TRUE(journal().getMemoById(QStringLiteral("video-memo")));
}

TEST_F(SyncServiceTest, pass_manyMemos_storedInArrivalOrder_withTheirDaysAndBatchNotifications) {
    // More memos than one batch holds, over many days; one was deleted here before.
    const QDate first(2026, 3, 1);
    SyncSnapshot b;
    QStringList sent;
    for (int i = 0; i < 1200; ++i) {
        // Memo i lies on day i / 24 at hour i % 24. So m0600 is the first memo of day 25, at
        // midnight, and m1199 is the last of day 49, at 23:00.
        const DateTime t = DateTime::fromLocal(first.addDays(i / 24), QTime(i % 24, 0));
        const QString id = QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0'));
        b.memos.append(storedRecord(Memo(id, t, t, QStringLiteral("memo ") + id, t)));
        sent.append(id);
    }
    await(journal().addTombstone(QStringLiteral("m0600")));
    QStringList told;
    int single = 0;
    QObject listener;
    // Batches are announced with lists of ids. Joining them in the order of arrival shows that
    // nothing is missing, repeated or out of order, without fixing the size of a batch.
    QObject::connect(&journal().memoChanges(), &MemoChangeNotifier::memosChanged, &listener,
                     [&told](const QStringList &ids) { told += ids; });
    // A signal per memo would make views refresh over a thousand times, so the count of single
    // notifications has to stay at 0.
    QObject::connect(&journal().memoChanges(), &MemoChangeNotifier::memoChanged, &listener,
                     [&single](const QString &) { ++single; });
    startListenerB(b);
    addPeers({m_ipB});

    await(service().triggerSync());

    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
    sent.removeOne(QStringLiteral("m0600"));
    EXPECT_EQ(told, sent);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(journal().getAllMemoIds().size(), sent.size());
    EXPECT_FALSE(journal().getMemoById(QStringLiteral("m0600")));
    // Memo i is on day i / 24 after the first: 50 days, the day of m0600 with 23 memos.
    EXPECT_EQ(journal().daysWithMemos(first, first.addDays(60)).size(), 50);
    // Day 25 would hold m0600 to m0623, which are 24 memos; the tombstoned m0600 is missing.
    EXPECT_EQ(journal().getMemosForDate(first.addDays(25)).size(), 23);
    EXPECT_EQ(journal().getMemosForDate(first.addDays(49)).constLast().id, QStringLiteral("m1199"));
}

TEST_F(SyncServiceTest, pass_offlinePeerIsSkipped_resultFollowsReachedPeers) {
    startListenerB({});
    // The unreachable peer comes first, so that B's success proves the pass went on after it.
    addPeers({s_server->unusedAddress(), m_ipB});
    await(service().triggerSync());
    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
    EXPECT_TRUE(lastSyncOf(m_ipB));
    EXPECT_FALSE(lastSyncOf(s_server->unusedAddress()));

    const int64_t listener = service().listenerHandle();
    addPeers({s_server->unusedAddress()});
    await(service().triggerSync());
    // With nobody reached the result is "failed", while one reached peer was enough for "ok"
    // above. The state still returns to idle, since an offline peer is no error.
    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("failed"));
    // The same handle as before: a failed pass leaves A's own listener open.
    EXPECT_EQ(service().listenerHandle(), listener);
    EXPECT_EQ(service().syncStateNotifier().value(), SyncState::idle);
}

TEST_F(SyncServiceTest, pass_workerEndsWithoutResult_countsAsErrorAndGoesOnToTheNextPeer) {
    // A bridge that ends the worker's thread while it dials the first peer, so that worker
    // reports nothing at all.
    struct Rebind {
        Rebind() {
            // The variable names the other bridge just while initBindings loads it and is set back
            // at once. The destructor can therefore call initBindings again and get the usual
            // bridge, also when an assertion leaves the test early.
            qputenv("TARNO_BRIDGE_PATH", TARNO_THREAD_ENDING_BRIDGE_PATH);
            bound = tailnet().initBindings();
            qputenv("TARNO_BRIDGE_PATH", TARNO_BRIDGE_PATH);
        }
        ~Rebind() { tailnet().initBindings(); }
        bool bound = false;
    } rebind;
    ASSERT_TRUE(rebind.bound);
    startListenerB({});
    const QString endingIp = s_server->unusedAddress(1);  // .249, where the bridge ends threads
    addPeers({endingIp, m_ipB});
    QStringList results;
    // Records each value the result takes. The error of the first peer is replaced by the "ok" at
    // the end, so the final value alone would not show it.
    QObject::connect(
        &service().lastSyncResultNotifier(), &OptionalTextNotifier::changed, &m_context,
        [&] { results << service().lastSyncResultNotifier().value().value_or(QString()); });

    await(service().triggerSync());
    EXPECT_TRUE(results.contains(QStringLiteral("client: worker ended")))
        << results.join(u'|').toStdString();
    // The peer counts as reached, like any peer whose exchange ended in an error, and the
    // pass went on to the next one, whose completed exchange set the state back to idle.
    EXPECT_TRUE(lastSyncOf(endingIp));
    EXPECT_TRUE(lastSyncOf(m_ipB));
    // B reports its completion after its last frame, so A's pass can end before that.
    waitUntil([this] { return hasMessage<M::SyncCompleted>(); });
    // One completion on B: the worker that ended did not get there, and the pass did not visit B
    // twice.
    EXPECT_EQ(countOf<M::SyncCompleted>(), 1);
    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
    EXPECT_FALSE(service().isSyncing());
}

TEST_F(SyncServiceTest, pass_workerThreadCannotStart_countsAsFailureAndDoesNotHang) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs address space beyond the cap set here";
#else
    // B's listener is started first, because its worker needs a thread too. Under the cap below,
    // just A's client worker is left without one.
    startListenerB({});
    addPeers({m_ipB});
    {
        // Lives in its own block, so the normal limit is back before the checks and before the
        // second pass, which must be able to start a thread.
        ThreadStarvation starvation;
        ASSERT_TRUE(starvation.isActive());
        await(service().triggerSync());
    }
    // A worker that could not start means that the peer was not reached: it gets no sync time, and
    // as it was the sole peer the pass fails.
    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("failed"));
    EXPECT_FALSE(lastSyncOf(m_ipB));
    EXPECT_FALSE(hasMessage<M::SyncCompleted>());
    EXPECT_FALSE(service().isSyncing());

    // Nothing is left waiting for the worker that never ran.
    await(service().triggerSync());
    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
    EXPECT_TRUE(lastSyncOf(m_ipB));
#endif
}

TEST_F(SyncServiceTest, triggerSync_threeCallsDuringPass_giveExactlyOneMorePass) {
    startListenerB({});
    addPeers({m_ipB});
    int passes = 0;
    // Counts each change to syncing, which happens once at the start of a pass. The comparison
    // adds 1 or 0.
    QObject::connect(&service().syncStateNotifier(), &SyncStateNotifier::changed, &m_context, [&] {
        passes += service().syncStateNotifier().value() == SyncState::syncing;
    });

    QFuture<void> first = service().triggerSync();
    // Three requests while the first pass is running. They must merge into one further pass, which
    // picks up whatever changed in the meantime.
    service().triggerSync();
    service().triggerSync();
    service().triggerSync();
    await(first);
    // Both conditions are needed: the service may be idle for a moment between the passes, and B's
    // second completion may arrive before A has finished.
    waitUntil([this] { return !service().isSyncing() && countOf<M::SyncCompleted>() >= 2; });
    // Let anything still queued run: a third pass would start now.
    QCoreApplication::processEvents();
    EXPECT_FALSE(service().isSyncing());
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(countOf<M::SyncCompleted>(), 2);
}

TEST_F(SyncServiceTest, triggerSync_withoutPeersOrConnection_changesNothing) {
    // One spy covers both halves: connected without peers, then with a peer but disconnected. In
    // neither may the state change, not even to syncing and back.
    QSignalSpy state(&service().syncStateNotifier(), &SyncStateNotifier::changed);
    await(service().triggerSync());
    await(tailnet().disconnect());
    addPeers({m_ipB});
    await(service().triggerSync());
    EXPECT_EQ(state.count(), 0);
    EXPECT_FALSE(service().isSyncing());
}

// B's listener played by hand, to answer A's client with anything. Closes what it opened
// when it ends.
class PlayedListener {
public:
    // The initialisers run in the order of the members. m_ffi takes over the pointer first and is
    // then used to open the listener, so it must stay declared before m_listener.
    PlayedListener(std::shared_ptr<const TailscaleFFI> ffi, int64_t node)
        : m_ffi(std::move(ffi)),
          m_node(node),
          m_listener(m_ffi->listenTcp(node, QStringLiteral(":19023"))) {}
    ~PlayedListener() {
        // Handles of 0 or below were not opened and are skipped; the connection goes before the
        // listener it came from.
        if (m_conn > 0) {
            m_ffi->calls.closeConn(m_conn);
        }
        if (m_listener > 0) {
            m_ffi->calls.closeListener(m_listener);
        }
    }
    // A copy would close the same two handles a second time.
    PlayedListener(const PlayedListener &) = delete;
    PlayedListener &operator=(const PlayedListener &) = delete;

    bool listening() const { return m_listener > 0; }
    // A's client accepted, or null when the accept failed.
    SyncProtocol *accept() {
        m_conn = m_ffi->calls.accept(m_listener, m_node);
        if (m_conn <= 0) {
            return nullptr;
        }
        return &m_protocol.emplace(m_ffi, m_conn, m_node);
    }

private:
    std::shared_ptr<const TailscaleFFI> m_ffi;
    int64_t m_node;
    int64_t m_listener;
    int64_t m_conn = 0;
    std::optional<SyncProtocol> m_protocol;
};

TEST_F(SyncServiceTest, pass_listenerAnswersSyncComplete_reportsUnexpectedAndSendsNothingMore) {
    PlayedListener b(tailnet().binding(), m_nodeB);
    ASSERT_TRUE(b.listening());
    addPeers({m_ipB});
    // Not awaited here, because this thread has to play B's part of the exchange first.
    QFuture<void> pass = service().triggerSync();

    SyncProtocol *accepted = b.accept();
    ASSERT_NE(accepted, nullptr);
    SyncProtocol &peer = *accepted;
    EXPECT_EQ(peer.readMessage().type, SyncMessageType::syncRequest);
    // A syncResponse is due at this point. The client must treat another valid message type as an
    // error and not as the end of an exchange with nothing to do.
    peer.writeMessage(SyncMessage{SyncMessageType::syncComplete, {}});
    await(pass);
    // The client closed the connection without another frame.
    EXPECT_THROW(peer.readMessage(), std::exception);

    EXPECT_EQ(service().syncStateNotifier().value(), SyncState::error);
    // The peer was reached, so the pass itself ends "ok" (the state keeps the error).
    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
}

// A hand-written client on B feeds A's listener: a file with a ".." path, a file whose
// bytes do not match its digest and a good file, and a second version of an origin.
TEST_F(SyncServiceTest, listener_storesVerifiedFilesOnly_andCollapsesVersionsOfOneOrigin) {
    // v1 and v2 have different ids and the same origin, with v2 made an hour later. That makes
    // them two versions of one memo.
    Memo older = memo(QStringLiteral("v1"), kT1);
    older.originId = QStringLiteral("origin");
    await(journal().addMemo(older));
    service().stopListener();  // serve the snapshot that holds v1
    service().startListener();
    waitUntil([] { return service().listenerHandle() > 0; });

    Memo newer = memo(QStringLiteral("v2"), kT2);
    newer.originId = QStringLiteral("origin");
    newer.imagePaths = {QStringLiteral("memo_images/good.png")};
    const int completionsBefore = service().syncCompletionCounter().value();
    // A path that leads out of A's directory to a neighbour of it: for a base directory named data
    // it is ../data-escaped.txt. Using the directory's own name keeps it from meeting files of
    // other runs.
    const QString escape = QStringLiteral("../") + QFileInfo(m_dirA.path()).fileName() +
                           QStringLiteral("-escaped.txt");

    const auto ffi = tailnet().binding();
    const int64_t conn = ffi->dialTcp(m_nodeB, m_ipA + QStringLiteral(":19023"));
    ASSERT_GT(conn, 0);
    SyncProtocol peer(ffi, conn, m_nodeB);
    offerOnly(peer, newer);
    const SyncMessage response = peer.readMessage();
    ASSERT_EQ(response.type, SyncMessageType::syncResponse);
    // A holds another version of the same origin, yet it asks for v2: the exchange goes by ids.
    EXPECT_EQ(response.payload.value(QStringLiteral("needIds")).toArray(),
              QJsonArray{QStringLiteral("v2")});
    peer.writeMessage(
        SyncMessage{SyncMessageType::memoData, {{QStringLiteral("memo"), newer.toSyncJson()}}});
    // The digest is right, so the path must be the reason for the refusal. The next file has an
    // acceptable path and the wrong digest, which tests the other reason.
    EXPECT_FALSE(sendOneFile(peer, escape, "escaped", SyncProtocol::computeSHA256Bytes("escaped")));
    EXPECT_FALSE(sendOneFile(peer, QStringLiteral("memo_images/bad.png"), "corrupted",
                             SyncProtocol::computeSHA256Bytes("original")));
    // Also sent with its right digest: a bare name directly in A's base directory, outside the
    // folder the accepted image goes to.
    EXPECT_FALSE(sendOneFile(peer, QStringLiteral("memos.hive"), "box",
                             SyncProtocol::computeSHA256Bytes("box")));
    // The good file comes last, so its acceptance shows that three refusals did not disturb the
    // sequence.
    EXPECT_TRUE(sendOneFile(peer, QStringLiteral("memo_images/good.png"), "good",
                            SyncProtocol::computeSHA256Bytes("good")));
    endFiles(peer);
    // A offers v1 back, an id B does not hold; collapsing versions happens afterwards.
    const SyncMessage offered = peer.readMessage();
    EXPECT_EQ(offered.type, SyncMessageType::memoData);
    // v1 names no files, so the closing header with the empty path follows its memo directly.
    EXPECT_EQ(peer.readMessage().payload.value(QStringLiteral("path")), QString());
    // Sent once A's offer has been read to the end. Each side tells the other that it has finished
    // before the connection is closed.
    peer.writeMessage(SyncMessage{SyncMessageType::syncComplete, {}});
    EXPECT_EQ(peer.readMessage().type, SyncMessageType::syncComplete);
    ffi->calls.closeConn(conn);

    // A applies the received changes on its own side, so the last frame alone does not mean they
    // are stored. The counter rises when they are.
    waitUntil([&] { return service().syncCompletionCounter().value() > completionsBefore; });
    EXPECT_EQ(readFile(m_dirA.path() + QStringLiteral("/memo_images/good.png")), "good");
    EXPECT_FALSE(QFileInfo::exists(m_dirA.path() + QStringLiteral("/memo_images/bad.png")));
    EXPECT_FALSE(QFileInfo::exists(m_dirA.path() + u'/' + escape));
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_dirA.path())).isEmpty());
    // The later version of the origin stays; the earlier one is deleted and tombstoned.
    EXPECT_TRUE(journal().getMemoById(QStringLiteral("v2")));
    EXPECT_FALSE(journal().getMemoById(QStringLiteral("v1")));
    EXPECT_TRUE(journal().isTombstoned(QStringLiteral("v1")));
}

// A memo deleted here after the exchange began (a third device's tombstone, or the user)
// arrives from the peer with its file: neither is kept.
TEST_F(SyncServiceTest, listener_memoDeletedHereDuringTheExchange_leavesNeitherMemoNorFile) {
    Memo late = memo(QStringLiteral("late"), kT1);
    late.imagePaths = {QStringLiteral("memo_images/late.png")};
    const int completionsBefore = service().syncCompletionCounter().value();

    const auto ffi = tailnet().binding();
    const int64_t conn = ffi->dialTcp(m_nodeB, m_ipA + QStringLiteral(":19023"));
    ASSERT_GT(conn, 0);
    SyncProtocol peer(ffi, conn, m_nodeB);
    offerOnly(peer, late);
    // The memo is still wanted at this moment, so A's side of the exchange was set up without the
    // tombstone that follows.
    ASSERT_EQ(peer.readMessage().payload.value(QStringLiteral("needIds")).toArray(),
              QJsonArray{QStringLiteral("late")});
    await(journal().addTombstone(QStringLiteral("late")));

    peer.writeMessage(
        SyncMessage{SyncMessageType::memoData, {{QStringLiteral("memo"), late.toSyncJson()}}});
    // The running exchange accepts the file as sound. Dropping it is left to the step that applies
    // the changes, which has to look at the tombstones again.
    EXPECT_TRUE(sendOneFile(peer, QStringLiteral("memo_images/late.png"), "png",
                            SyncProtocol::computeSHA256Bytes("png")));
    endFiles(peer);
    peer.writeMessage(SyncMessage{SyncMessageType::syncComplete, {}});
    // A holds no memo to offer, so its syncComplete is the next message, with no memoData before
    // it.
    EXPECT_EQ(peer.readMessage().type, SyncMessageType::syncComplete);
    ffi->calls.closeConn(conn);

    waitUntil([&] { return service().syncCompletionCounter().value() > completionsBefore; });
    EXPECT_FALSE(journal().getMemoById(QStringLiteral("late")));
    EXPECT_FALSE(QFileInfo::exists(m_dirA.path() + QStringLiteral("/memo_images/late.png")));
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_dirA.path())).isEmpty());
}

// Connections waiting to be accepted must not be reset between exchanges, so the
// listener keeps its socket and serves each exchange from what is stored when it begins.
TEST_F(SyncServiceTest, listener_keepsItsSocket_andEachExchangeSeesWhatEarlierOnesStored) {
    const int64_t listener = service().listenerHandle();
    // Runs one whole exchange with B as the client and returns the ids of the memos A sent. The
    // completion count is taken first, so the wait inside is for this exchange and not for an
    // earlier one.
    const auto syncFromB = [&](SyncSnapshot snapshot) {
        snapshot.basePath = m_dirB.path();
        const int completionsBefore = service().syncCompletionCounter().value();
        SyncClientWorker client(tailnet().binding(), m_nodeB, m_ipA, std::move(snapshot));
        QStringList received;
        std::mutex receivedMutex;
        // A direct connection runs the lambda on the worker's thread as each message is emitted,
        // hence the lock. The list is then complete when client.wait() returns, with nothing left
        // in an event queue.
        QObject::connect(
            &client, &SyncWorker::message, &client,
            [&](const SyncWorkerMessage &m) {
                if (const auto *stored = std::get_if<M::StoreMemos>(&m)) {
                    const std::lock_guard lock(receivedMutex);
                    for (const Memo &memo : stored->memos) {
                        received.append(memo.id);
                    }
                }
            },
            Qt::DirectConnection);
        client.start();
        // Waits with the event loop running, since A's service handles the exchange on this
        // thread, and joins the worker afterwards.
        waitUntil([&] { return service().syncCompletionCounter().value() > completionsBefore; });
        client.wait();
        return received;
    };

    SyncSnapshot first;
    first.memos = {storedRecord(memo(QStringLiteral("from-b"), kT1))};
    EXPECT_TRUE(syncFromB(std::move(first)).isEmpty());
    waitUntil([] { return journal().getMemoById(QStringLiteral("from-b")).has_value(); });

    // B offers nothing this time and gets back the memo of the first exchange. A listener working
    // from the data it had when it was started would send nothing.
    EXPECT_EQ(syncFromB(SyncSnapshot{}), QStringList{QStringLiteral("from-b")});
    EXPECT_EQ(service().listenerHandle(), listener);
}

// A signed-in account that counts how often the device registry asked for its token:
// each registration of the user's devices asks once, as it starts.
class TokenCountingAccount : public GoogleAccount {
public:
    bool isSignedIn() const override { return true; }
    QFuture<bool> signInSilently() override { return QtFuture::makeReadyFuture(true); }
    std::optional<QString> accountId() const override { return std::nullopt; }
    // Counts the request and answers at once without a token, so a registration can be noticed
    // without any real account.
    QFuture<std::optional<QString>> idToken() override {
        ++requests;
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }

    int requests = 0;
};

TEST_F(SyncServiceTest, completedExchange_registersTheUsersDevicesAfterIncomingOnly) {
    const auto account = std::make_shared<TokenCountingAccount>();
    registry().setGoogleAccount(account);
    // The registry is shared by the tests, so the account must be removed even when an assertion
    // returns early.
    const auto unregister = qScopeGuard([] { registry().setGoogleAccount(nullptr); });

    startListenerB(SyncSnapshot{});
    addPeers({m_ipB});
    await(service().triggerSync());
    ASSERT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
    // A started this exchange itself, and that must not cause a registration.
    EXPECT_EQ(account->requests, 0);

    const int completionsBefore = service().syncCompletionCounter().value();
    SyncSnapshot b;
    b.basePath = m_dirB.path();
    // Now B dials A, so the exchange is an incoming one for A, and one registration must follow.
    SyncClientWorker client(tailnet().binding(), m_nodeB, m_ipA, std::move(b));
    client.start();
    waitUntil([&] { return service().syncCompletionCounter().value() > completionsBefore; });
    client.wait();
    EXPECT_EQ(account->requests, 1);
}

TEST_F(SyncServiceTest, listener_answersPingWithDeviceAndClosesOtherOpenings) {
    const auto ffi = tailnet().binding();
    // Opens a connection with the given message and returns the first answer, or nothing if A
    // closed without one. The handle is closed by hand at the end, after both outcomes.
    const auto open = [&](const SyncMessage &first) {
        const int64_t conn = ffi->dialTcp(m_nodeB, m_ipA + QStringLiteral(":19023"));
        EXPECT_GT(conn, 0);
        SyncProtocol peer(ffi, conn, m_nodeB);
        peer.writeMessage(first);
        std::optional<SyncMessage> answer;
        // Two reads, of which at least one must throw. If the first throws, the answer stays
        // empty; if the second returns, A left the connection open. ADD_FAILURE is used because a
        // lambda with a result cannot leave through FAIL.
        try {
            answer = peer.readMessage();
            peer.readMessage();  // the listener closes after its answer
            ADD_FAILURE() << "connection still open";
        } catch (const std::exception &) {
        }
        ffi->calls.closeConn(conn);
        return answer;
    };
    const auto pong = open(SyncMessage{SyncMessageType::ping, {}});
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->type, SyncMessageType::pong);
    EXPECT_EQ(pong->payload.value(QStringLiteral("deviceId")), peers().getDeviceId());
    EXPECT_EQ(pong->payload.value(QStringLiteral("deviceName")), peers().getDeviceName());
    // A memo without a request before it gets no answer, and the check below shows that it was not
    // stored.
    EXPECT_FALSE(
        open(SyncMessage{SyncMessageType::memoData,
                         {{QStringLiteral("memo"), memo(QStringLiteral("x"), kT1).toSyncJson()}}}));
    EXPECT_FALSE(journal().getMemoById(QStringLiteral("x")));
}

TEST_F(SyncServiceTest, deletedMemo_isTombstonedAndSyncedToPeers) {
    await(journal().addMemo(memo(QStringLiteral("doomed"), kT1)));
    SyncSnapshot b;
    // B holds the same version, so the deletion is the one difference between the two sides.
    b.memos = {storedRecord(memo(QStringLiteral("doomed"), kT1))};
    startListenerB(b);
    addPeers({m_ipB});

    // No triggerSync here: the service follows the local changes of the memo commands, and the
    // deletion must start a pass by itself.
    await(commands().deleteMemo(memo(QStringLiteral("doomed"), kT1)));
    EXPECT_FALSE(journal().getMemoById(QStringLiteral("doomed")));
    EXPECT_TRUE(journal().isTombstoned(QStringLiteral("doomed")));
    waitUntil([this] { return hasMessage<M::SyncCompleted>() && !service().isSyncing(); });
    const auto tombstones = messagesOf<M::ApplyTombstone>();
    ASSERT_EQ(tombstones.size(), 1);
    EXPECT_EQ(tombstones[0].memoId, QStringLiteral("doomed"));
    // B must not be told to store anything; its copy of the memo must not come back through A
    // either.
    EXPECT_FALSE(hasMessage<M::StoreMemos>());
}

TEST_F(SyncServiceTest, pass_peerGoesSilent_exchangeEndsAfterIdleLimit) {
    // B listens but never accepts: the request fits in the socket buffers and the answer
    // never comes.
    const PlayedListener b(tailnet().binding(), m_nodeB);
    ASSERT_TRUE(b.listening());
    addPeers({m_ipB});
    SyncLimits limits;
    // Short enough for the test to end quickly. The limit passed to await below is far above it,
    // so an exchange without a working deadline fails the test and does not stall it.
    limits.messageTimeout = 300ms;
    const LimitsScope scope(limits);
    await(service().triggerSync(), 10000);

    // Silence counts as an error of the exchange, unlike an offline peer, which leaves the state
    // idle.
    EXPECT_EQ(service().syncStateNotifier().value(), SyncState::error);
    EXPECT_FALSE(service().isSyncing());
}

TEST_F(SyncServiceTest, pass_needIdNoLongerHeld_isSkippedAndTheOthersAreSent) {
    await(journal().addMemo(memo(QStringLiteral("a"), kT1)));
    await(journal().addMemo(memo(QStringLiteral("b"), kT1)));
    PlayedListener b(tailnet().binding(), m_nodeB);
    ASSERT_TRUE(b.listening());
    addPeers({m_ipB});
    QFuture<void> pass = service().triggerSync();

    SyncProtocol *accepted = b.accept();
    ASSERT_NE(accepted, nullptr);
    SyncProtocol &peer = *accepted;
    EXPECT_EQ(peer.readMessage().type, SyncMessageType::syncRequest);
    // Offers nothing and asks for three ids of which A holds two. The unknown one stands in the
    // middle, so a client that stopped there would not send "b".
    peer.writeMessage(SyncMessage{
        SyncMessageType::syncResponse,
        {{QStringLiteral("digests"), QJsonArray()},
         {QStringLiteral("tombstones"), QJsonArray()},
         {QStringLiteral("needIds"),
          QJsonArray{QStringLiteral("a"), QStringLiteral("missing"), QStringLiteral("b")}}}});
    QStringList received;
    // Each memo comes as a memoData followed by its file sequence, which here is just the closing
    // header. syncComplete takes the place of a further memo and ends the loop.
    for (;;) {
        const SyncMessage m = peer.readMessage();
        if (m.type == SyncMessageType::syncComplete) {
            break;
        }
        ASSERT_EQ(m.type, SyncMessageType::memoData);
        received << m.payload.value(QStringLiteral("memo"))[QStringLiteral("id")].toString();
        EXPECT_EQ(peer.readMessage().payload.value(QStringLiteral("path")), QString());
    }
    peer.writeMessage(SyncMessage{SyncMessageType::syncComplete, {}});
    await(pass);

    // The memos arrive in the order in which they were asked for, with the unknown id left out.
    EXPECT_EQ(received, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(service().lastSyncResultNotifier().value(), QStringLiteral("ok"));
    EXPECT_EQ(service().syncStateNotifier().value(), SyncState::idle);
}

// A hand-written peer on B, dialled to A's listener, that may send anything.
class HostilePeer {
public:
    HostilePeer(std::shared_ptr<const TailscaleFFI> ffi, int64_t node, const QString &ipA)
        : m_ffi(std::move(ffi)),
          m_node(node),
          m_conn(m_ffi->dialTcp(node, ipA + QStringLiteral(":19023"))),
          protocol(m_ffi, m_conn, node) {}
    ~HostilePeer() { close(); }

    bool isConnected() const { return m_conn > 0; }
    void close() {
        if (m_conn > 0) {
            // Clears m_conn as it closes, so a case may drop the connection in the middle of a
            // frame and the destructor then finds nothing to do.
            m_ffi->calls.closeConn(std::exchange(m_conn, 0));
        }
    }
    // Sends bytes as they are; false once the connection is gone.
    bool raw(const QByteArray &bytes) {
        return m_ffi->calls.write(m_conn, reinterpret_cast<const uint8_t *>(bytes.data()),
                                  static_cast<int32_t>(bytes.size()), m_node) > 0;
    }
    // A correct length in front of any body, for content that is wrong inside a sound frame.
    void frame(const QByteArray &body) {
        QByteArray prefix(4, Qt::Uninitialized);
        qToBigEndian(static_cast<quint32>(body.size()), prefix.data());
        raw(prefix + body);
    }
    // Sends syncRequest; the needIds of A's answer.
    QStringList request(const QList<Memo> &memos, const QStringList &tombstones = {}) {
        QJsonArray digests;
        for (const Memo &m : memos) {
            digests.append(MemoDigest::fromMemo(m).toJson());
        }
        QJsonArray deleted;
        for (const QString &id : tombstones) {
            deleted.append(Tombstone{id, kT1}.toJson());
        }
        protocol.writeMessage(
            {SyncMessageType::syncRequest,
             {{QStringLiteral("digests"), digests}, {QStringLiteral("tombstones"), deleted}}});
        const SyncMessage answer = protocol.readMessage();
        EXPECT_EQ(answer.type, SyncMessageType::syncResponse);
        QStringList needIds;
        for (const QJsonValue &v : answer.payload.value(QStringLiteral("needIds")).toArray()) {
            needIds << v.toString();
        }
        return needIds;
    }
    void memoData(const QJsonObject &memo) {
        protocol.writeMessage({SyncMessageType::memoData, {{QStringLiteral("memo"), memo}}});
    }
    // Sends the numbers as given and does not compare them with the data that follows, so a case
    // can promise two chunks and send one.
    void header(const QString &path, qint64 size, const QString &sha, qint64 chunks) {
        protocol.writeMessage({SyncMessageType::fileHeader,
                               {{QStringLiteral("path"), path},
                                {QStringLiteral("size"), size},
                                {QStringLiteral("sha256"), sha},
                                {QStringLiteral("chunks"), chunks}}});
    }
    // One file in one chunk; the "ok" of A's acknowledgement.
    bool file(const QString &path, const QByteArray &bytes, const QString &sha) {
        header(path, bytes.size(), sha, 1);
        protocol.writeChunk(0, bytes);
        return protocol.readMessage().payload.value(QStringLiteral("ok")).toBool();
    }
    void endOfFiles() { header(QString(), 0, QString(), 0); }
    // Sends syncComplete and reads A's.
    void complete() {
        protocol.writeMessage({SyncMessageType::syncComplete, {}});
        EXPECT_EQ(protocol.readMessage().type, SyncMessageType::syncComplete);
    }
    // True when A has closed the connection: a read fails.
    bool closedByA() {
        try {
            for (;;) {
                protocol.readMessage();
            }
        } catch (const std::exception &) {
            return true;
        }
    }

private:
    std::shared_ptr<const TailscaleFFI> m_ffi;
    int64_t m_node;
    int64_t m_conn;

public:
    // Declared after the private members on purpose: members are initialised in this order, and
    // the protocol needs the connection that m_conn has just dialled.
    SyncProtocol protocol;
};

struct HostileCase {
    const char *name;
    // Plays B against A's listener; `dirA` is A's base path.
    std::function<void(HostilePeer &peer, const QString &dirA)> play;
    // What A logs once it has ended the exchange; empty when the exchange completes.
    const char *logged;
    // Looks at A's journal and files after the connection is gone. May be empty where the log line
    // says enough.
    std::function<void(const QString &dirA)> check;
};

// 300 ASCII characters are 300 bytes, beyond the 255 bytes that an id may have.
const QString kLongId = QString(300, u'x');
const QByteArray kGood = "good bytes";

// Names the image without creating it, so a receiver has to expect a file after the memo.
Memo memoWithImage(const QString &id, const QString &image) {
    Memo m = memo(id, kT1);
    m.imagePaths = {image};
    return m;
}

// Two kinds of cases: those with a log text break the protocol and A must end the exchange, the
// others break a rule about a single item, which A must leave out while it completes the rest.
const HostileCase kHostileCases[] = {
    {"unknownType", [](HostilePeer &p, const QString &) { p.frame(R"({"type":"hello"})"); },
     "responder: unknown message type: hello", nullptr},
    {"notAJsonObject", [](HostilePeer &p, const QString &) { p.frame("[1,2]"); },
     "responder: message is not a JSON object", nullptr},
    {"invalidUtf8", [](HostilePeer &p, const QString &) { p.frame("\xC0\xAF"); },
     "responder: message is not valid UTF-8", nullptr},
    {"frameOverLimit", [](HostilePeer &p, const QString &) { p.raw(QByteArray(4, '\xFF')); },
     "responder: message frame of 4294967295 bytes exceeds", nullptr},
    {"overLongTombstoneId",
     [](HostilePeer &p, const QString &) {
         // The over-long id is dropped from the request, and the valid tombstone next to it still
         // has to be applied.
         EXPECT_TRUE(p.request({}, {kLongId, QStringLiteral("gone")}).isEmpty());
         p.complete();
     },
     nullptr,
     [](const QString &) {
         EXPECT_FALSE(journal().isTombstoned(kLongId));
         EXPECT_TRUE(journal().isTombstoned(QStringLiteral("gone")));
     }},
    {"overLongMemoId",
     [](HostilePeer &p, const QString &) {
         EXPECT_EQ(p.request({memo(QStringLiteral("n1"), kT1)}), QStringList{QStringLiteral("n1")});
         // A asked for n1 and gets a memo whose id cannot be stored. Here the whole exchange ends,
         // where an over-long tombstone id is just skipped.
         p.memoData(memo(kLongId, kT1).toSyncJson());
     },
     "responder: unreadable memo: \"id\" is empty or longer than 255 bytes",
     [](const QString &) { EXPECT_FALSE(journal().getMemoById(kLongId)); }},
    {"memoTombstonedInTheSameExchange",
     [](HostilePeer &p, const QString &) {
         // Sent although its own tombstone keeps it out of the needed ids.
         EXPECT_EQ(p.request({memo(QStringLiteral("x1"), kT1), memo(QStringLiteral("n1"), kT1)},
                             {QStringLiteral("x1")}),
                   QStringList{QStringLiteral("n1")});
         // A did not ask for x1, as the list above shows. The tombstone from the same request must
         // win over the memo that is sent all the same.
         p.memoData(memo(QStringLiteral("x1"), kT1).toSyncJson());
         p.endOfFiles();
         p.complete();
     },
     nullptr,
     [](const QString &) {
         EXPECT_TRUE(journal().isTombstoned(QStringLiteral("x1")));
         EXPECT_FALSE(journal().getMemoById(QStringLiteral("x1")));
     }},
    {"pathEscapesAndWrongHash",
     [](HostilePeer &p, const QString &dirA) {
         // Next to A's directory, not inside it. The second path below climbs two levels from
         // memo_images and ends at the same place as the absolute one.
         const QString name = QFileInfo(dirA).fileName() + QStringLiteral("-outside.txt");
         p.request({memoWithImage(QStringLiteral("n1"), QStringLiteral("memo_images/ok.png"))});
         p.memoData(memoWithImage(QStringLiteral("n1"), QStringLiteral("memo_images/ok.png"))
                        .toSyncJson());
         const QString sha = SyncProtocol::computeSHA256Bytes(kGood);
         EXPECT_FALSE(p.file(dirA + QStringLiteral("-outside.txt"), kGood, sha));  // absolute
         EXPECT_FALSE(p.file(QStringLiteral("memo_images/../../") + name, kGood, sha));
         // Would lead to the allowed image once it is simplified, but is refused as written: a
         // path has to come in its plain form.
         EXPECT_FALSE(p.file(QStringLiteral("memo_images/./ok.png"), kGood, sha));
         EXPECT_FALSE(p.file(QStringLiteral("memo_images/ok.png"), kGood,
                             SyncProtocol::computeSHA256Bytes("other bytes")));
         p.endOfFiles();
         p.complete();
     },
     nullptr,
     [](const QString &dirA) {
         // The memo is kept although its image was refused, since the refusal concerns the file
         // alone.
         EXPECT_TRUE(journal().getMemoById(QStringLiteral("n1")));
         EXPECT_FALSE(QFileInfo::exists(dirA + QStringLiteral("-outside.txt")));
         EXPECT_FALSE(QFileInfo::exists(dirA + QStringLiteral("/memo_images/ok.png")));
     }},
    {"dropMidFile",
     [](HostilePeer &p, const QString &) {
         // Ten bytes more than one chunk, so the header announces two. The case sends the first in
         // full and closes, which leaves A with a partly written file.
         const QByteArray bytes = pattern(SyncFormat::kChunkBytes + 10, 3);
         p.request({memoWithImage(QStringLiteral("n1"), QStringLiteral("memo_images/big.png"))});
         p.memoData(memoWithImage(QStringLiteral("n1"), QStringLiteral("memo_images/big.png"))
                        .toSyncJson());
         p.header(QStringLiteral("memo_images/big.png"), bytes.size(),
                  SyncProtocol::computeSHA256Bytes(bytes), 2);
         p.protocol.writeChunk(0, QByteArrayView(bytes).first(SyncFormat::kChunkBytes));
         p.close();
     },
     "responder: read failed",
     [](const QString &dirA) {
         EXPECT_FALSE(QFileInfo::exists(dirA + QStringLiteral("/memo_images/big.png")));
     }},
};

// Lets GoogleTest show the case's name in its messages; without it the struct would be printed as
// raw bytes.
void PrintTo(const HostileCase &c, std::ostream *os) {
    *os << c.name;
}

class HostilePeerTest : public SyncServiceTest,
                        public ::testing::WithParamInterface<HostileCase> {};

// Whatever one peer sends, A ends or finishes that exchange alone, keeps its journal
// and files sound, and goes on serving.
TEST_P(HostilePeerTest, listener_endsOrFinishesTheExchangeAndGoesOnServing) {
    const HostileCase &c = GetParam();
    // Installed before the peer connects, so no line of this exchange is missed.
    const SyncLog log;
    const int completionsBefore = service().syncCompletionCounter().value();
    {
        HostilePeer peer(tailnet().binding(), m_nodeB, m_ipA);
        ASSERT_TRUE(peer.isConnected());
        c.play(peer, m_dirA.path());
        if (c.logged != nullptr) {
            waitUntil([&] { return SyncLog::contains(QString::fromUtf8(c.logged)); });
            // A peer that closed its own end can no longer read, so the check that A closed
            // applies to those still connected.
            EXPECT_TRUE(!peer.isConnected() || peer.closedByA());
        } else {
            // No error is expected in this branch, so the completion of the exchange is the sign
            // that its changes were applied.
            waitUntil(
                [&] { return service().syncCompletionCounter().value() > completionsBefore; });
        }
    }
    if (c.check) {
        c.check(m_dirA.path());
    }
    // Holds for refused, broken and completed transfers alike: no partly received file may stay
    // behind.
    EXPECT_TRUE(QDir(MediaTransfer::incomingDirectory(m_dirA.path())).isEmpty());

    waitUntil([] { return service().listenerHandle() > 0; });
    // A new connection after the bad one. A ping needs nothing from the journal, so its answer
    // shows directly that A is still accepting.
    HostilePeer next(tailnet().binding(), m_nodeB, m_ipA);
    next.protocol.writeMessage({SyncMessageType::ping, {}});
    EXPECT_EQ(next.protocol.readMessage().type, SyncMessageType::pong);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePeerTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto &info) { return std::string(info.param.name); });

// As the client, A meets a listener that answers with ids no memo can have.
TEST_F(SyncServiceTest, pass_listenerSendsOverLongIds_exchangeFailsAndNothingIsStored) {
    const SyncLog log;
    PlayedListener b(tailnet().binding(), m_nodeB);
    ASSERT_TRUE(b.listening());
    addPeers({m_ipB});
    QFuture<void> pass = service().triggerSync();

    SyncProtocol *accepted = b.accept();
    ASSERT_NE(accepted, nullptr);
    SyncProtocol &peer = *accepted;
    EXPECT_EQ(peer.readMessage().type, SyncMessageType::syncRequest);
    // Puts the over-long id in all three lists, with a valid digest among them. The memo is sent
    // right behind it without waiting for the client, whose worker must stop with an error when it
    // reads the memo.
    peer.writeMessage(
        SyncMessage{SyncMessageType::syncResponse,
                    {{QStringLiteral("digests"),
                      QJsonArray{MemoDigest{kLongId, kT1, std::nullopt}.toJson(),
                                 MemoDigest{QStringLiteral("n1"), kT1, std::nullopt}.toJson()}},
                     {QStringLiteral("tombstones"), QJsonArray{Tombstone{kLongId, kT1}.toJson()}},
                     {QStringLiteral("needIds"), QJsonArray{kLongId}}}});
    peer.writeMessage(SyncMessage{SyncMessageType::memoData,
                                  {{QStringLiteral("memo"), memo(kLongId, kT1).toSyncJson()}}});
    await(pass);

    EXPECT_EQ(service().syncStateNotifier().value(), SyncState::error);
    EXPECT_TRUE(SyncLog::contains(QStringLiteral("worker error: client: unreadable memo")));
    EXPECT_FALSE(journal().isTombstoned(kLongId));
    EXPECT_FALSE(journal().getMemoById(kLongId));
}

// A storage that fails under the listener's changes: the exchange fails with a log line
// and the program goes on.
TEST_F(SyncServiceTest, listener_storageFailsWhileApplying_logsAndTheProgramGoesOn) {
    const SyncLog log;
    // Closes the storage under a running listener, so the tombstone of the exchange below arrives
    // at a box that no longer accepts it.
    journal().close();
    {
        HostilePeer peer(tailnet().binding(), m_nodeB, m_ipA);
        peer.request({}, {QStringLiteral("gone")});
        peer.complete();
    }
    // The protocol part succeeds, so the peer notices nothing. The failure comes up while A
    // applies the change, and the log line is where it can be seen.
    waitUntil([] {
        return SyncLog::contains(QStringLiteral(
            "worker error: applying applyTombstone failed: Box has already been closed."));
    });
    // Opens the same directory again, both to look up the tombstone and to leave TearDown an open
    // journal to close.
    journal().init(m_dirA.path());
    EXPECT_FALSE(journal().isTombstoned(QStringLiteral("gone")));
}

// Hundreds of connections that never send a byte and a peer that trickles its request:
// a peer that follows the protocol is still served at once, while every waiting
// connection is far from any deadline.
TEST_F(SyncServiceTest, listener_idleCrowdAndTricklingPeer_goodPeerSyncsAtOnce) {
    SyncLimits limits;
    // Far longer than the test can take, so A cannot get past the waiting connections by cutting
    // them off.
    limits.messageTimeout = 10min;
    limits.exchangeTimeout = 10min;
    const LimitsScope scope(limits);
    waitUntil([] { return service().listenerHandle() > 0; });
    const auto ffi = tailnet().binding();
    // Held by pointer because the destructor closes the connection: a vector that copied its
    // elements while growing would close handles still in use.
    std::vector<std::unique_ptr<HostilePeer>> crowd;
    for (int i = 0; i < 250; ++i) {
        crowd.push_back(std::make_unique<HostilePeer>(ffi, m_nodeB, m_ipA));
        ASSERT_TRUE(crowd.back()->isConnected());
    }
    HostilePeer trickler(ffi, m_nodeB, m_ipA);
    std::atomic<bool> stop{false};
    // The frame has 4 + 35 = 39 bytes, so at one byte per 100 ms it takes about 3.9 s. The good
    // peer starts while it is still arriving.
    std::thread trickle([&] {
        const QByteArray request = R"({"type":"syncRequest","payload":{}})";
        QByteArray frame(4, Qt::Uninitialized);
        qToBigEndian(static_cast<quint32>(request.size()), frame.data());
        frame += request;
        // stop is looked at before each byte, so the join at the end waits for one pause at most.
        for (qsizetype i = 0; i < frame.size() && !stop; ++i) {
            trickler.raw(frame.mid(i, 1));
            std::this_thread::sleep_for(100ms);
        }
    });

    SyncSnapshot b;
    b.basePath = m_dirB.path();
    b.memos = {storedRecord(memo(QStringLiteral("fresh"), kT1))};
    SyncClientWorker good(ffi, m_nodeB, m_ipA, b);
    QObject::connect(&good, &SyncWorker::message, &m_context,
                     [this](const SyncWorkerMessage &m) { m_messagesB.append(m); });
    good.start();
    waitUntil([this] { return hasMessage<M::SyncCompleted>(); });
    EXPECT_TRUE(journal().getMemoById(QStringLiteral("fresh")));
    good.wait();
    // The thread uses trickler and stop, which are locals of this test, so it must be joined
    // before they go out of scope.
    stop = true;
    trickle.join();
}

// A peer that trickles, one that goes silent while A waits for a file, and one that
// takes longer than a message's deadline to hash its file before the header.
TEST_F(SyncServiceTest, listener_deadlinesCutTricklingAndStalledPeersButNotAHashingSender) {
    SyncLimits limits;
    limits.messageTimeout = 500ms;
    limits.exchangeTimeout = 4s;
    const LimitsScope scope(limits);
    waitUntil([] { return service().listenerHandle() > 0; });
    const auto ffi = tailnet().binding();

    std::atomic<bool> tricklerCut{false};
    std::thread trickle([&] {
        HostilePeer p(ffi, m_nodeB, m_ipA);
        // A request too long to trickle through before any deadline.
        const QByteArray request = R"({"type":"syncRequest","payload":{"digests":[]}})";
        QByteArray frame(4, Qt::Uninitialized);
        qToBigEndian(static_cast<quint32>(request.size()), frame.data());
        // The prefix counts one copy of the request, 47 bytes; the repeats keep the peer writing.
        // All 192 bytes take 9.6 s at 50 ms each, and the first copy alone 2.5 s, well past the
        // 500 ms for a message.
        frame += request.repeated(4);
        for (const char byte : frame) {
            // A failed write is how the trickling peer learns that A has cut it off.
            if (!p.raw(QByteArray(1, byte))) {
                tricklerCut = true;
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    std::atomic<bool> stalledCut{false};
    std::thread stall([&] {
        HostilePeer p(ffi, m_nodeB, m_ipA);
        try {
            p.request({memoWithImage(QStringLiteral("s1"), QStringLiteral("memo_images/s.png"))});
            p.memoData(memoWithImage(QStringLiteral("s1"), QStringLiteral("memo_images/s.png"))
                           .toSyncJson());
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        // Stops at the point where A expects the file's header, the same point at which the
        // hashing peer below pauses, but does not go on.
        stalledCut = p.closedByA();  // waits in silence for A
    });
    std::atomic<bool> hashedOk{false};
    std::thread hashing([&] {
        HostilePeer p(ffi, m_nodeB, m_ipA);
        try {
            p.request({memoWithImage(QStringLiteral("h1"), QStringLiteral("memo_images/h.png"))});
            p.memoData(memoWithImage(QStringLiteral("h1"), QStringLiteral("memo_images/h.png"))
                           .toSyncJson());
            // Three times the message limit of 500 ms and less than half of the 4 s for the
            // exchange. Waiting for a file header must therefore be allowed to last longer than
            // reading a message.
            std::this_thread::sleep_for(1500ms);  // hashing a large file
            hashedOk = p.file(QStringLiteral("memo_images/h.png"), kGood,
                              SyncProtocol::computeSHA256Bytes(kGood));
            p.endOfFiles();
            p.complete();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "hashing sender cut: " << e.what();
        }
    });

    // Runs the event loop while the three peers work, since A's service needs it to apply what the
    // hashing peer sends.
    waitUntil([&] { return tricklerCut && stalledCut; });
    // Joined before the checks, so hashedOk has its final value and no thread outlives the locals
    // it refers to.
    hashing.join();
    trickle.join();
    stall.join();
    EXPECT_TRUE(hashedOk);
    EXPECT_EQ(readFile(m_dirA.path() + QStringLiteral("/memo_images/h.png")), kGood);
}

}  // namespace
