#pragma once

#include "core/journal/memo.h"
#include "core/sync/sync_limits.h"
#include "core/sync/sync_snapshot.h"
#include "core/sync/sync_worker_message.h"

#include <QJsonObject>
#include <QList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class SyncProtocol;
struct SyncMessage;
class TailscaleFFI;

// A background sync thread: each exchange works on the snapshot current when it began,
// reaches peers through the bridge and reports every change it wants made as a message(). message()
// is emitted on the thread of the exchange; receivers on the user-interface thread get the messages
// of one exchange queued, in the order they were sent.
class SyncWorker : public QThread {
    Q_OBJECT
public:
    SyncWorker(std::shared_ptr<const TailscaleFFI> ffi, int64_t node, SyncSnapshot snapshot,
               SyncLimits limits = {}, QObject *parent = nullptr);

    // Closes the connection of every exchange past one of its deadlines, so that a read
    // or write blocked on the peer fails and the exchange ends. Returns how many were
    // closed. Any thread.
    int endOverdueExchanges();
    // Exchanges that begin from now on work on `snapshot`; those under way keep theirs.
    // Any thread.
    void replaceSnapshot(SyncSnapshot snapshot);

Q_SIGNALS:
    void message(const SyncWorkerMessage &message);

protected:
    // One exchange on one connection.
    struct Exchange {
        Exchange(int64_t conn, const SyncLimits &limits,
                 std::shared_ptr<const SyncSnapshot> snapshot)
            : conn(conn), deadlines(limits), snapshot(std::move(snapshot)) {}
        std::atomic<int64_t> conn;  // whoever swaps it to 0 closes it
        SyncDeadlines deadlines;
        const std::shared_ptr<const SyncSnapshot> snapshot;
        std::atomic<bool> greeted{false};  // the peer's first message arrived
        // Memos read but not yet posted, in arrival order; the exchange's thread only.
        QList<Memo> received;
    };

    void post(const SyncWorkerMessage &m) { Q_EMIT message(m); }
    void postError(const QString &text);
    // Hands the peer's password data (salt, verifier and, when sent, change time) found
    // in a syncRequest or syncResponse payload to the main side.
    void postSecurityData(const QJsonObject &payload);
    static QString errorText(const std::exception &e);
    struct Received {
        int listed = 0;   // attachment files the memo lists
        int arrived = 0;  // of those, verified and posted
    };
    // Adds the memo of a memoData message to the exchange's received memos, then reads
    // its media sequence and posts a StoreFile per verified file, after the memos before
    // it. A memo this side cannot read ends the exchange.
    Received receiveMemo(SyncProtocol &protocol, Exchange &exchange, const SyncMessage &memoData);
    // Posts the exchange's received memos, if any, as one StoreMemos. Due before any
    // other message and before a read that may wait on the peer: memos do not wait
    // for the peer's next write.
    void postReceivedMemos(Exchange &exchange);
    // The most memos one StoreMemos carries, and so one storage write stores.
    static constexpr qsizetype kMaxMemoBatch = 512;
    struct Sent {
        int memos = 0;
        int files = 0;
    };
    // Sends memoData and the media sequence for each of `ids` the snapshot holds, in
    // order; ids it no longer holds are skipped.
    static Sent sendMemos(SyncProtocol &protocol, const SyncSnapshot &snapshot,
                          const QStringList &ids);
    // How many attachment files the memos of `ids` in the snapshot would send.
    static int filesOf(const SyncSnapshot &snapshot, const QStringList &ids);

    // Starts an exchange on `conn` with the current snapshot: its deadlines run from now
    // and endOverdueExchanges() watches it until endExchange().
    std::shared_ptr<Exchange> beginExchange(int64_t conn);
    SyncProtocol protocolFor(Exchange &exchange) const;
    // Closes the exchange's connection, unless that happened already, and stops
    // watching it.
    void endExchange(const std::shared_ptr<Exchange> &exchange);
    void closeConnection(Exchange &exchange) const;

    const std::shared_ptr<const TailscaleFFI> m_ffi;
    const int64_t m_node;
    const SyncLimits m_limits;

    std::mutex m_snapshotMutex;  // guards m_snapshot
    std::shared_ptr<const SyncSnapshot> m_snapshot;

    std::mutex m_exchangesMutex;                         // guards m_exchanges
    std::vector<std::shared_ptr<Exchange>> m_exchanges;  // oldest first
};
