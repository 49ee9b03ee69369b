#pragma once

#include "core/common/value_notifier.h"

#include "core/sync/sync_completion_counter.h"
#include "core/sync/sync_limits.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_worker_message.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class HiveService;
class LocalChangeNotifier;
class PeerDirectory;
class SecurityService;
class SyncClientWorker;
class SyncListenerWorker;
class TailscaleAuthService;
class TailscaleService;

// Peer sync: the listener that serves peers while the tailnet is connected, and the
// passes that sync with every stored peer. The sync workers never touch the storage;
// every change they report is applied here, on the user-interface thread, in the order
// it arrives. Used on the user-interface thread only. The application makes one.
class SyncService {
public:
    // Applies what peers send to `journal`, and syncs with the peers `peers` lists. Makes the
    // listener follow the status of `tailnet`: it runs exactly while the status is connected,
    // and syncs with peers whenever `localChanges` tells of a change made here. A pass ends by
    // publishing the peer list through `registry`; password data from peers goes to
    // `security`. Make it after the tailnet's initBindings().
    SyncService(HiveService &journal, PeerDirectory &peers, LocalChangeNotifier &localChanges,
                TailscaleService &tailnet, TailscaleAuthService &registry,
                SecurityService &security);
    // Stops the listener. Workers still serving end in their own time, unheard; a pass
    // under way is abandoned and its futures cancelled.
    ~SyncService();
    SyncService(const SyncService &) = delete;
    SyncService &operator=(const SyncService &) = delete;

    // Starts the listener worker on a fresh snapshot; nothing when one runs, the bridge
    // is not bound or no node runs.
    void startListener();
    // Closes the listener; its worker ends once the exchanges under way have ended, and a
    // new listener can start as soon as the old one stops accepting.
    void stopListener();
    // The listener handle the worker reported; 0 when none.
    int64_t listenerHandle() const;

    // The deadlines and the connection bound of exchanges that start from now on, so a
    // peer that went silent (asleep, off the network) or trickles cannot hold a pass or
    // the listener.
    void setLimits(const SyncLimits &limits);
    const SyncLimits &limits() const;

    // One pass over the stored peers, one client exchange at a time. Nothing happens
    // without peers or while the tailnet is not connected. A call during a pass is
    // remembered once and served by one more pass when this one ends. Finishes when the
    // pass started by this call ends (at once when none started).
    QFuture<void> triggerSync();
    // Starts a pass without waiting when the tailnet is connected; called after every
    // local change peers should see (MemoCommands tells them).
    void triggerIfConnected();

    SyncStateNotifier &syncStateNotifier();
    SyncProgressNotifier &progressNotifier();
    // "ok", "partial", "failed" or an error text.
    OptionalTextNotifier &lastSyncResultNotifier();
    SyncCompletionCounter &syncCompletionCounter();

    // True while a pass runs (tests).
    bool isSyncing() const;

private:
    // How a worker message ends its exchange.
    enum class ExchangeEnd { done, peerOffline, error };

    // Applies one worker message; how it ends the exchange when it does. A failure while
    // applying it ends the exchange as an error.
    std::optional<ExchangeEnd> applyWorkerMessage(const SyncWorkerMessage &message,
                                                  bool fromListener);
    std::optional<ExchangeEnd> handleWorkerMessage(const SyncWorkerMessage &message,
                                                   bool fromListener);
    // Makes the listener serve what this device holds now: later exchanges take a fresh
    // snapshot. The listening socket stays open, since closing it would reset the
    // connections waiting to be accepted.
    void restartListener();
    void deduplicateByOriginId();
    void storeFile(const QString &memoId, const QString &path, const QString &tempPath);
    void endOverdueExchanges();

    // The steps of a pass.
    void syncNextPeer();
    void settlePeer(ExchangeEnd end);
    void clientWorkerEnded();
    void finishPeers();
    void endPass();

    // The pass in progress.
    struct Pass;

    HiveService &m_journal;
    PeerDirectory &m_peers;
    TailscaleService &m_tailnet;
    TailscaleAuthService &m_registry;
    SecurityService &m_security;
    SyncStateNotifier m_syncState;
    SyncProgressNotifier m_progress;
    OptionalTextNotifier m_lastResult;
    SyncCompletionCounter m_completions;

    QPointer<SyncListenerWorker> m_listener;
    int64_t m_listenerHandle = 0;
    // Stopped listener workers whose exchanges may still run. One that still accepts
    // holds the port (its blocked accept keeps the socket open until it returns), so the
    // next listener waits for it to stop accepting.
    QList<QPointer<SyncListenerWorker>> m_retiring;
    bool m_wantListener = false;

    bool m_running = false;
    bool m_pending = false;
    std::unique_ptr<Pass> m_pass;

    QTimer m_watchdog;
    SyncLimits m_limits;
    // Receiver of worker, timer and notifier signals. Declared last so that it goes
    // first: nothing that outlives the service calls back into a half-destroyed one.
    QObject m_context;
};
