/*
 * Runs the device's side of syncing: a listener thread that serves peers while the tailnet is
 * connected, and passes that visit the known peers one after another with a client worker each.
 * Workers get a snapshot of the journal and report back through messages, which are applied here
 * to the journal, the security data and the notifiers. A pass goes from triggerSync() through
 * syncNextPeer(), settlePeer() and clientWorkerEnded() to finishPeers() and endPass(). A request
 * that arrives during a pass is remembered and leads to one more pass afterwards.
 */
#include "core/sync/sync_service.h"

#include "core/common/date_time.h"
#include "core/common/tarno_error.h"
#include "core/common/value_notifier.h"
#include "core/journal/hive_service.h"
#include "core/journal/local_change_notifier.h"
#include "core/journal/memo.h"
#include "core/journal/stored_memo.h"
#include "core/platform/path_service.h"
#include "core/security/security_service.h"
#include "core/sync/media_transfer.h"
#include "core/sync/sync_client_worker.h"
#include "core/sync/sync_completion_counter.h"
#include "core/sync/sync_listener_worker.h"
#include "core/sync/sync_merge.h"
#include "core/sync/sync_state.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcSync, "tarno.sync")

namespace M = SyncWorkerMessages;

namespace {

void logLine(const QString &line) {
    qCWarning(lcSync).noquote() << "[SyncService]" << line;
}

QString nowText() {
    return HiveService::localTimeText(DateTime::now());
}

// A quarter of the message timeout, kept between 10 and 1000 ms, so that an overdue exchange is
// noticed soon after its deadline without constant polling: a count of 2000 gives 500, 20 gives 10
// and 60000 gives 1000.
int watchdogInterval(const SyncLimits &limits) {
    return static_cast<int>(std::clamp<qint64>(limits.messageTimeout.count() / 4, 10, 1000));
}

// Workers are parentless: a worker still serving when its listener is replaced ends in
// its own time and then deletes itself.
void retireWhenFinished(QThread *worker) {
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
}

QFuture<void> readyFuture() {
    return QtFuture::makeReadyFuture();
}

// A TarnoError carries its own QString message; other exceptions offer just the bytes of what(),
// read in the local encoding.
QString errorText(const std::exception &e) {
    const auto *tarno = dynamic_cast<const TarnoError *>(&e);
    return tarno ? tarno->message() : QString::fromLocal8Bit(e.what());
}

}  // namespace

// The state of one round over the peers. It exists from triggerSync() to endPass(), and `peers` is
// a copy taken at the start, so changes to the directory do not shift `next` while the round runs.
struct SyncService::Pass {
    QList<PeerDevice> peers;
    qsizetype next = 0;  // index of the peer whose exchange runs or comes next
    int successes = 0;
    int failures = 0;
    // Turns null by itself when the worker is deleted, which the watchdog relies on.
    QPointer<SyncClientWorker> worker;
    bool peerSettled = false;  // the running worker has reported its result
    // Finished by endPass(), however the pass went.
    std::vector<std::shared_ptr<QPromise<void>>> waiters;
};

SyncService::SyncService(HiveService &journal, PeerDirectory &peers,
                         LocalChangeNotifier &localChanges, TailscaleService &tailnet,
                         TailscaleAuthService &registry, SecurityService &security)
    : m_journal(journal),
      m_peers(peers),
      m_tailnet(tailnet),
      m_registry(registry),
      m_security(security) {
    m_watchdog.setInterval(watchdogInterval(m_limits));
    // With m_context as the receiver's context, the lambda is no longer called once that object is
    // gone; the other connections here rely on the same.
    QObject::connect(&m_watchdog, &QTimer::timeout, &m_context, [this] { endOverdueExchanges(); });
    m_watchdog.start();
    // Files a worker verified but the main side never moved (the app ended first) are
    // left over from an earlier run; no worker runs yet.
    if (const QString base = m_journal.paths().basePath(); !base.isEmpty()) {
        QDir(MediaTransfer::incomingDirectory(base)).removeRecursively();
    }
    QObject::connect(&m_tailnet.statusNotifier(), &TailscaleStatusNotifier::changed, &m_context,
                     [this] {
                         if (m_tailnet.statusNotifier().value() == TailscaleStatus::connected) {
                             startListener();
                         } else {
                             stopListener();
                         }
                     });
    // A tailnet that was connected before the slot above was attached sends no further change, so
    // the listener has to be started directly.
    if (m_tailnet.statusNotifier().value() == TailscaleStatus::connected) {
        startListener();
    }
    // Memos saved, deleted or with attachments secured here reach peers at once.
    QObject::connect(&localChanges, &LocalChangeNotifier::changed, &m_context,
                     [this] { triggerIfConnected(); });
}

SyncService::~SyncService() {
    stopListener();
}

// Starts a listener unless one is running. While a replaced listener still accepts, and so holds
// the port, the start is put off until it reports that it has stopped.
void SyncService::startListener() {
    const auto ffi = m_tailnet.binding();
    if (m_listener || !ffi || m_tailnet.nodeHandle() == 0) {
        return;
    }
    // Set before the wait below, because a put-off start goes ahead only while this is true;
    // stopListener() cancels it by clearing the flag.
    m_wantListener = true;
    // Listeners that have ended and deleted themselves leave null pointers behind.
    m_retiring.removeIf([](const QPointer<SyncListenerWorker> &old) { return old.isNull(); });
    for (const QPointer<SyncListenerWorker> &old : std::as_const(m_retiring)) {
        // Connected before the check, so an end between the two is not missed; a start
        // that finds a listener running does nothing.
        const auto connection = QObject::connect(
            old, &SyncListenerWorker::stoppedAccepting, &m_context,
            [this] {
                if (m_wantListener) {
                    startListener();
                }
            },
            Qt::SingleShotConnection);
        if (old->isAccepting()) {
            // The connection stays in place and calls this method again, which then checks the
            // remaining retired listeners afresh.
            return;
        }
        // This one has already stopped accepting, so there is nothing to wait for.
        QObject::disconnect(connection);
    }
    auto *worker = new SyncListenerWorker(
        ffi, m_tailnet.nodeHandle(), SyncSnapshot::take(m_journal, m_peers, m_security.passwords()),
        m_limits);
    m_listener = worker;
    QObject::connect(worker, &SyncWorker::message, &m_context,
                     [this, worker](const SyncWorkerMessage &m) {
                         if (const auto *handle = std::get_if<M::ListenerHandle>(&m)) {
                             // A late message from a replaced listener must not overwrite the
                             // handle of the current one.
                             if (m_listener == worker) {
                                 m_listenerHandle = handle->lnHandle;
                             }
                             return;
                         }
                         // An exchange that a replaced listener finished is applied all
                         // the same: the peer already holds it as delivered.
                         applyWorkerMessage(m, true);
                     });
    retireWhenFinished(worker);
    worker->start();
}

// Returns without waiting for the thread. Exchanges under way may finish, and their messages are
// still applied.
void SyncService::stopListener() {
    m_wantListener = false;
    if (m_listener) {
        m_listener->stop();
        // Kept on the list so that the watchdog goes on checking its exchanges and the next
        // startListener() can tell whether the port is free.
        m_retiring.append(m_listener);
    }
    m_listener = nullptr;
    m_listenerHandle = 0;
}

// Zero until the worker has reported its handle, and again after stopListener().
int64_t SyncService::listenerHandle() const {
    return m_listenerHandle;
}

void SyncService::setLimits(const SyncLimits &limits) {
    m_limits = limits;
    // The interval derives from the limits, so the two have to change together.
    m_watchdog.setInterval(watchdogInterval(limits));
}

const SyncLimits &SyncService::limits() const {
    return m_limits;
}

// Called by the watchdog timer. It covers the current listener, the replaced ones still finishing,
// and the client worker of a running pass.
void SyncService::endOverdueExchanges() {
    const auto check = [](SyncWorker *worker) {
        // The pointers passed in are null when no worker runs or when it has deleted itself.
        if (worker == nullptr) {
            return;
        }
        if (const int closed = worker->endOverdueExchanges(); closed > 0) {
            logLine(QString::number(closed) +
                    QStringLiteral(" exchange(s) past their deadline; connection closed"));
        }
    };
    check(m_listener);
    for (const QPointer<SyncListenerWorker> &old : std::as_const(m_retiring)) {
        check(old);
    }
    if (m_pass) {
        check(m_pass->worker);
    }
}

// Makes changed journal data available to peers. A running listener keeps its thread and port and
// merely gets a new snapshot for later connections.
void SyncService::restartListener() {
    if (m_listener) {
        m_listener->replaceSnapshot(SyncSnapshot::take(m_journal, m_peers, m_security.passwords()));
    } else {
        startListener();
    }
}

// Starts a pass, and the returned future finishes when that pass ends. During a running pass the
// future is ready at once and does not stand for the repeat; three calls during one pass lead to a
// single further pass.
QFuture<void> SyncService::triggerSync() {
    if (m_running) {
        m_pending = true;
        return readyFuture();
    }
    QList<PeerDevice> peers = m_peers.getPeerDevices();
    // Nothing to do: state, progress and last result stay as they are.
    if (peers.isEmpty() || m_tailnet.statusNotifier().value() != TailscaleStatus::connected) {
        return readyFuture();
    }
    m_running = true;
    m_syncState.setValue(SyncState::syncing);
    m_progress.setValue(SyncProgress{});
    m_pass = std::make_unique<Pass>();
    m_pass->peers = std::move(peers);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_pass->waiters.push_back(promise);
    // Taken before the pass begins, since a pass in which no worker starts ends within this call
    // and releases m_pass together with its promises.
    const QFuture<void> future = promise->future();
    if (m_tailnet.nodeHandle() == 0 || !m_tailnet.binding()) {
        m_syncState.setValue(SyncState::idle);
        endPass();
    } else {
        syncNextPeer();
    }
    return future;
}

// Starts the worker for the next peer and returns; clientWorkerEnded() calls it again for the one
// after. The loop repeats only when a worker could not be started, and with no peers left the pass
// is concluded.
void SyncService::syncNextPeer() {
    Pass &pass = *m_pass;
    while (pass.next < pass.peers.size()) {
        const PeerDevice &peer = pass.peers[pass.next];
        try {
            auto *worker = new SyncClientWorker(
                m_tailnet.binding(), m_tailnet.nodeHandle(), peer.tailscaleIp,
                SyncSnapshot::take(m_journal, m_peers, m_security.passwords()), m_limits);
            pass.worker = worker;
            pass.peerSettled = false;
            QObject::connect(worker, &SyncWorker::message, &m_context,
                             [this, worker](const SyncWorkerMessage &m) {
                                 Pass *p = m_pass.get();
                                 // Drops messages from a worker of an earlier peer or pass, and
                                 // whatever a worker sends after its result.
                                 if (p == nullptr || p->worker != worker || p->peerSettled) {
                                     return;
                                 }
                                 if (const auto end = applyWorkerMessage(m, false)) {
                                     settlePeer(*end);
                                 }
                             });
            // The next peer waits for the thread's end, not just for its result, so the client
            // workers of a pass do not overlap.
            QObject::connect(worker, &QThread::finished, &m_context,
                             [this] { clientWorkerEnded(); });
            retireWhenFinished(worker);
            worker->start();
            // isFinished() covers a worker so quick that it has already ended by this check.
            if (!worker->isRunning() && !worker->isFinished()) {
                // QThread::start() reports a thread it could not create only by not
                // running it: neither a result nor finished() would ever come.
                pass.worker = nullptr;
                // Deleted directly, because the deletion set up above hangs on finished(), which a
                // thread that never ran does not emit.
                delete worker;
                throw TarnoError(QStringLiteral("cannot start a worker thread"));
            }
            return;
        } catch (const std::exception &e) {
            logLine(QStringLiteral("sync with ") + peer.deviceName + QStringLiteral(" failed: ") +
                    QString::fromLocal8Bit(e.what()));
            ++pass.failures;
            ++pass.next;
        }
    }
    finishPeers();
}

// Records the result but leaves `worker` and `next` alone; the step to the next peer belongs to
// clientWorkerEnded().
void SyncService::settlePeer(ExchangeEnd end) {
    Pass &pass = *m_pass;
    pass.peerSettled = true;
    if (end != ExchangeEnd::peerOffline) {
        const PeerDevice &peer = pass.peers[pass.next];
        ++pass.successes;
        try {
            m_peers.updatePeerDeviceLastSync(peer.deviceId, nowText());
        } catch (const std::exception &e) {
            logLine(QStringLiteral("recording the sync with ") + peer.deviceName +
                    QStringLiteral(" failed: ") + errorText(e));
        }
    }
}

void SyncService::clientWorkerEnded() {
    Pass &pass = *m_pass;
    if (!pass.peerSettled) {
        // The worker ended without a result; the pass must not wait for one forever.
        settlePeer(*handleWorkerMessage(M::Error{QStringLiteral("client: worker ended")}, false));
    }
    pass.worker = nullptr;
    ++pass.next;
    syncNextPeer();
}

void SyncService::finishPeers() {
    try {
        if (m_pass->successes == 0) {
            m_lastResult.setValue(QStringLiteral("failed"));
        } else {
            m_peers.setLastSyncTime(nowText());
            m_lastResult.setValue(m_pass->failures == 0 ? QStringLiteral("ok")
                                                        : QStringLiteral("partial"));
            // The pass may have stored or deleted memos, so the listener needs a snapshot that
            // reflects them.
            restartListener();
        }
        m_registry.refreshPeerDevices();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        logLine(QStringLiteral("triggerSync error: ") + text);
        // endPass() resets only the syncing state, so this error remains visible after the pass.
        m_syncState.setValue(SyncState::error);
        m_lastResult.setValue(text);
    }
    endPass();
}

void SyncService::endPass() {
    // The pass is taken out and m_running cleared before the waiters finish: code that runs on a
    // finished future may call triggerSync() and must find room for a new pass.
    const std::unique_ptr<Pass> pass = std::move(m_pass);
    m_running = false;
    if (m_syncState.value() == SyncState::syncing) {
        m_syncState.setValue(SyncState::idle);
    }
    for (const auto &waiter : pass->waiters) {
        waiter->finish();
    }
    if (m_pending) {
        // Cleared before the call. If a waiter has already started a pass, triggerSync() sets the
        // flag again and the repeat follows that pass.
        m_pending = false;
        triggerSync();
    }
}

void SyncService::triggerIfConnected() {
    // triggerSync() notes a repeat during a running pass before it looks at the status, so a local
    // change made while disconnected is stopped here.
    if (m_tailnet.statusNotifier().value() == TailscaleStatus::connected) {
        triggerSync();
    }
}

// Applies one message and turns an exception into an Error message. The result is empty while the
// exchange goes on.
std::optional<SyncService::ExchangeEnd> SyncService::applyWorkerMessage(
    const SyncWorkerMessage &message, bool fromListener) {
    try {
        return handleWorkerMessage(message, fromListener);
    } catch (const std::exception &e) {
        // A storage failure must not leave this slot: the exchange counts as failed.
        const QString text = QStringLiteral("applying ") + kindOf(message) +
                             QStringLiteral(" failed: ") + errorText(e);
        // For a client worker this result settles the peer, so its later messages are ignored; for
        // the listener the failure is only logged.
        return handleWorkerMessage(M::Error{text}, fromListener);
    }
}

std::optional<SyncService::ExchangeEnd> SyncService::handleWorkerMessage(
    const SyncWorkerMessage &message, bool fromListener) {
    if (const auto *m = std::get_if<M::StoreMemos>(&message)) {
        // Memos deleted here, perhaps while this exchange ran, stay deleted.
        const auto tombstoned = [this](const Memo &memo) {
            return m_journal.isTombstoned(memo.id);
        };
        // Without a tombstoned memo, the usual batch goes to the journal without building a
        // filtered list.
        if (std::none_of(m->memos.cbegin(), m->memos.cend(), tombstoned)) {
            m_journal.addMemos(m->memos);
        } else {
            QList<Memo> kept = m->memos;
            kept.removeIf(tombstoned);
            m_journal.addMemos(kept);
        }
    } else if (const auto *m = std::get_if<M::StoreFile>(&message)) {
        storeFile(m->memoId, m->path, m->tempPath);
    } else if (const auto *m = std::get_if<M::ApplyTombstone>(&message)) {
        // The tombstone comes first: should the deletion throw, the memo is already marked as
        // deleted, and a later StoreMemos message cannot bring it back.
        m_journal.addTombstone(m->memoId);
        m_journal.deleteMemo(m->memoId);
    } else if (const auto *m = std::get_if<M::ImportSecurityData>(&message)) {
        m_security.importSecurityData(m->salt, m->hash, m->changedAt);
    } else if (const auto *m = std::get_if<M::Progress>(&message)) {
        SyncProgress progress;
        progress.totalMemos = m->totalMemos;
        progress.sentMemos = m->sentMemos;
        progress.receivedMemos = m->receivedMemos;
        progress.totalFiles = m->totalFiles;
        progress.transferredFiles = m->transferredFiles;
        // Listener exchanges can report while a pass runs, and their peer is not the one at
        // `next`. For a pass the numbering starts at 1: next = 0 of three peers shows as peer 1 of
        // 3.
        if (!fromListener && m_pass && m_pass->next < m_pass->peers.size()) {
            progress.peerName = m_pass->peers[m_pass->next].deviceName;
            progress.peer = static_cast<int>(m_pass->next) + 1;
            progress.peers = static_cast<int>(m_pass->peers.size());
        }
        m_progress.setValue(progress);
    } else if (std::holds_alternative<M::SyncCompleted>(message)) {
        // Has to precede the new listener snapshot below, or that snapshot would still offer the
        // versions removed here.
        deduplicateByOriginId();
        m_journal.cleanupOldTombstones();
        m_syncState.setValue(SyncState::idle);
        m_progress.setValue(std::nullopt);
        m_peers.setLastSyncTime(nowText());
        m_lastResult.setValue(QStringLiteral("ok"));
        m_completions.addCompleted(fromListener);
        // After a client exchange the snapshot is renewed by finishPeers(), once for the whole
        // pass.
        if (fromListener) {
            restartListener();
        }
        return ExchangeEnd::done;
    } else if (std::holds_alternative<M::PeerOffline>(message)) {
        return ExchangeEnd::peerOffline;
    } else if (const auto *m = std::get_if<M::Error>(&message)) {
        logLine(QStringLiteral("worker error: ") + m->message);
        // A failed incoming exchange does not touch the state and result shown for this device's
        // own passes.
        if (!fromListener) {
            m_syncState.setValue(SyncState::error);
            m_lastResult.setValue(m->message);
        }
        return ExchangeEnd::error;
    }
    return std::nullopt;
}

void SyncService::storeFile(const QString &memoId, const QString &path, const QString &tempPath) {
    const QString base = m_journal.paths().basePath();
    // Only temporary files of this base path's incoming directory are moved; the path
    // comes from a peer and is checked by storeReceivedFile.
    if (QFileInfo(tempPath).absolutePath() !=
        QFileInfo(MediaTransfer::incomingDirectory(base)).absoluteFilePath()) {
        // A file elsewhere is left where it is, neither moved nor deleted.
        return;
    }
    // The memo was deleted here, perhaps while this exchange ran: its files would only
    // be left behind.
    if (m_journal.isTombstoned(memoId)) {
        QFile::remove(tempPath);
        return;
    }
    // A failure is logged and the exchange continues, since the result of this message is not an
    // end.
    if (!MediaTransfer::storeReceivedFile(base, path, tempPath)) {
        logLine(QStringLiteral("storeFile failed: ") + path);
    }
}

// Collapses versions of one memo after an exchange. Of two memos with the same origin created at
// 10:00 and 10:05, the one from 10:05 stays and the other is deleted.
void SyncService::deduplicateByOriginId() {
    // Only memos with an origin can be versions of one another; the rest, most of a
    // journal, are not copied.
    QList<Memo> withOrigin;
    for (const BoxValue &record : m_journal.getAllMemoRecords()) {
        // The origin is checked on the stored record, before a Memo is built from it.
        if (const StoredMemo *memo = record.recordAs<StoredMemo>(); memo->originId()) {
            memo->appendTo(withOrigin);
        }
    }
    for (const QString &id : SyncMerge::duplicateVersions(withOrigin)) {
        // Without the tombstone, a peer that still has this version would hand it back in the next
        // exchange.
        m_journal.addTombstone(id);
        m_journal.deleteMemo(id);
    }
}

SyncStateNotifier &SyncService::syncStateNotifier() {
    return m_syncState;
}
SyncProgressNotifier &SyncService::progressNotifier() {
    return m_progress;
}
OptionalTextNotifier &SyncService::lastSyncResultNotifier() {
    return m_lastResult;
}
SyncCompletionCounter &SyncService::syncCompletionCounter() {
    return m_completions;
}
// True only for a pass started here, from triggerSync() to endPass(); exchanges served by the
// listener do not count.
bool SyncService::isSyncing() const {
    return m_running;
}
