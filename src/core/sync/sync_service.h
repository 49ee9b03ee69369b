#pragma once

#include "core/common/value_notifier.h"

#include "core/sync/sync_limits.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_worker_message.h"

#include <QFuture>
#include <QString>

#include <cstdint>
#include <optional>

class LocalChangeNotifier;
class SecurityService;
class SyncCompletionCounter;

// Peer sync: the listener that serves peers while the tailnet is connected, and the
// passes that sync with every stored peer. The sync workers never touch the storage;
// every change they report is applied here, on the user-interface thread, in the order
// it arrives. Used on the user-interface thread only.
class SyncService {
public:
    // Makes the listener follow the tailnet status: it runs exactly while the status is
    // connected, and syncs with peers whenever `localChanges` tells of a change made here.
    // Password data from peers goes to `security`, which must outlive the service's use.
    // Call once at start-up, after TailscaleService::initBindings().
    static void init(LocalChangeNotifier &localChanges, SecurityService &security);

    // Starts the listener worker on a fresh snapshot; nothing when one runs, the bridge
    // is not bound or no node runs.
    static void startListener();
    // Closes the listener; its worker ends once the exchanges under way have ended, and a
    // new listener can start as soon as the old one stops accepting.
    static void stopListener();
    // The listener handle the worker reported; 0 when none.
    static int64_t listenerHandle();

    // The deadlines and the connection bound of exchanges that start from now on, so a
    // peer that went silent (asleep, off the network) or trickles cannot hold a pass or
    // the listener.
    static void setLimits(const SyncLimits &limits);
    static const SyncLimits &limits();

    // One pass over the stored peers, one client exchange at a time. Nothing happens
    // without peers or while the tailnet is not connected. A call during a pass is
    // remembered once and served by one more pass when this one ends. Finishes when the
    // pass started by this call ends (at once when none started).
    static QFuture<void> triggerSync();
    // Starts a pass without waiting when the tailnet is connected; called after every
    // local change peers should see (MemoCommands tells them).
    static void triggerIfConnected();

    static SyncStateNotifier &syncStateNotifier();
    static SyncProgressNotifier &progressNotifier();
    // "ok", "partial", "failed" or an error text.
    static OptionalTextNotifier &lastSyncResultNotifier();
    static SyncCompletionCounter &syncCompletionCounter();

    // True while a pass runs (tests).
    static bool isSyncing();

private:
    // How a worker message ends its exchange.
    enum class ExchangeEnd { done, peerOffline, error };

    // Applies one worker message; how it ends the exchange when it does. A failure while
    // applying it ends the exchange as an error.
    static std::optional<ExchangeEnd> applyWorkerMessage(const SyncWorkerMessage &message,
                                                         bool fromListener);
    static std::optional<ExchangeEnd> handleWorkerMessage(const SyncWorkerMessage &message,
                                                          bool fromListener);
    // Makes the listener serve what this device holds now: later exchanges take a fresh
    // snapshot. The listening socket stays open, since closing it would reset the
    // connections waiting to be accepted.
    static void restartListener();
    static void deduplicateByOriginId();
    static void storeFile(const QString &memoId, const QString &path, const QString &tempPath);
    static void endOverdueExchanges();

    // The steps of a pass.
    static void syncNextPeer();
    static void settlePeer(ExchangeEnd end);
    static void clientWorkerEnded();
    static void finishPeers();
    static void endPass();
};
