/*
 * Accepts connections from peers and answers each on its own thread, up to a set number at once.
 * The accepting loop admits a connection, making room if needed, and its thread reads one first
 * message that decides between a ping reply and a full exchange. The exchange object is shared
 * between the list of open exchanges and the serving thread, and the list is guarded by a mutex.
 * Shutdown closes the listener, then waits for the serving threads.
 */
#include "core/sync/sync_listener_worker.h"

#include "core/sync/media_transfer.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_merge.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_worker_message.h"
#include "core/tailnet/tailscale_ffi.h"

#include <algorithm>

namespace M = SyncWorkerMessages;

void SyncListenerWorker::stop() {
    // The flag is set before the handle is taken, while run() publishes the handle before it reads
    // the flag, so a stop at any moment still closes the listener. Swapping the handle for 0 lets
    // only one caller close it.
    m_stopping = true;
    if (const int64_t ln = m_listener.exchange(0); ln > 0) {
        m_ffi->calls.closeListener(ln);
    }
}

void SyncListenerWorker::run() {
    const int64_t ln =
        m_ffi->listenTcp(m_node, QStringLiteral(":") + QString::number(SyncFormat::kPort));
    if (ln <= 0) {
        m_accepting = false;
        Q_EMIT stoppedAccepting();
        postError(QStringLiteral("listen failed"));
        return;
    }
    m_listener = ln;
    if (m_stopping) {  // stop() came before the handle was published
        stop();
    } else {
        post(M::ListenerHandle{ln});
        for (;;) {
            const int64_t conn = m_ffi->calls.accept(ln, m_node);
            if (conn < 1) {
                break;
            }
            admit(conn);
        }
        stop();
    }
    // Announced before the wait below, which can last as long as the exchange deadline, an hour by
    // default.
    m_accepting = false;
    Q_EMIT stoppedAccepting();
    // Each exchange under way ends by itself, at its deadline at the latest.
    for (const auto &thread : m_threads) {
        // The threads call serve() on this object, so run() must not return while one is still
        // going.
        thread->wait();
    }
    m_threads.clear();
}

void SyncListenerWorker::admit(int64_t conn) {
    std::erase_if(m_threads, [](const std::unique_ptr<QThread> &t) { return t->isFinished(); });
    bool room;
    {
        // The lock ends with this scope, because evictWaitingConnection() takes the same mutex.
        // With a limit of 16, a seventeenth connection finds no room.
        const std::lock_guard lock(m_exchangesMutex);
        room = std::ssize(m_exchanges) < m_limits.maxConnections;
    }
    if (!room && !evictWaitingConnection()) {
        m_ffi->calls.closeConn(conn);
        return;
    }
    const std::shared_ptr<Exchange> exchange = beginExchange(conn);
    std::unique_ptr<QThread> thread(QThread::create([this, exchange] { serve(exchange); }));
    thread->start();
    // Both tests are needed: a very short exchange may be finished already, while a thread that
    // failed to start is neither running nor finished.
    if (!thread->isRunning() && !thread->isFinished()) {
        endExchange(exchange);  // no thread to serve it
        return;
    }
    m_threads.push_back(std::move(thread));
}

bool SyncListenerWorker::evictWaitingConnection() {
    const std::lock_guard lock(m_exchangesMutex);
    const auto waiting = std::find_if(m_exchanges.begin(), m_exchanges.end(),
                                      [](const auto &e) { return !e->greeted; });
    if (waiting == m_exchanges.end()) {
        return false;
    }
    // The serving thread keeps its own reference, so erasing the entry does not destroy the
    // exchange under it; its blocked read fails and serve() ends through the catch.
    closeConnection(**waiting);
    m_exchanges.erase(waiting);
    return true;
}

void SyncListenerWorker::serve(const std::shared_ptr<Exchange> &exchange) {
    SyncProtocol protocol = protocolFor(*exchange);
    try {
        const SyncMessage first = protocol.readMessage();
        // Set once a whole message has arrived; from here on the connection can no longer be
        // evicted for a newer one.
        exchange->greeted = true;
        switch (first.type) {
            case SyncMessageType::ping:
                protocol.writeMessage(
                    SyncMessage{SyncMessageType::pong,
                                {{QStringLiteral("deviceId"), exchange->snapshot->deviceId},
                                 {QStringLiteral("deviceName"), exchange->snapshot->deviceName}}});
                break;
            case SyncMessageType::syncRequest:
                handleIncomingSync(protocol, *exchange, first.payload);
                break;
            default:
                break;
        }
    } catch (const std::exception &e) {
        // The memos that arrived intact are kept, as they would be one by one.
        postReceivedMemos(*exchange);
        postError(QStringLiteral("responder: ") + errorText(e));
    }
    endExchange(exchange);
}

void SyncListenerWorker::handleIncomingSync(SyncProtocol &protocol, Exchange &exchange,
                                            const QJsonObject &request) {
    const SyncSnapshot &snapshot = *exchange.snapshot;
    postSecurityData(request);

    const QList<MemoDigest> theirDigests =
        SyncSnapshot::digestsFromJson(request.value(QStringLiteral("digests")).toArray());
    const QJsonArray theirTombstoneArray = request.value(QStringLiteral("tombstones")).toArray();
    const QSet<QString> theirTombstones = SyncSnapshot::tombstoneIdsFromJson(theirTombstoneArray);
    const QSet<QString> ourTombstones = snapshot.tombstoneIds();
    // Only deletions this side does not have yet are posted: with theirs {a, b} and ours {b}, just
    // a.
    for (const QString &id : theirTombstones) {
        if (!ourTombstones.contains(id)) {
            post(M::ApplyTombstone{id});
        }
    }

    const QList<MemoDigest> ourDigests = snapshot.completeDigests();
    // The same rule is applied twice with the sides swapped; the side named first is the one that
    // would send.
    const QStringList needIds =
        SyncMerge::idsToMove(theirDigests, ourDigests, theirTombstones, ourTombstones);
    const QStringList sendIds =
        SyncMerge::idsToMove(ourDigests, theirDigests, ourTombstones, theirTombstones);

    QJsonObject response{{QStringLiteral("digests"), SyncSnapshot::digestsJson(ourDigests)},
                         {QStringLiteral("tombstones"), snapshot.tombstonesJson()},
                         {QStringLiteral("needIds"), QJsonArray::fromStringList(needIds)}};
    snapshot.addSecurityKeys(response);
    // Has to go out before the loop below, since the client learns from needIds which memos to
    // send.
    protocol.writeMessage(SyncMessage{SyncMessageType::syncResponse, response});

    bool clientDone = false;
    // Reads at most one message per requested id. With three ids and a syncComplete as the second
    // message, the loop ends after one memo.
    for (qsizetype i = 0; i < needIds.size(); ++i) {
        const SyncMessage m = protocol.readMessage();
        if (m.type == SyncMessageType::syncComplete) {
            clientDone = true;
            break;
        }
        if (m.type == SyncMessageType::memoData) {
            receiveMemo(protocol, exchange, m);
        }
    }
    postReceivedMemos(exchange);

    sendMemos(protocol, snapshot, sendIds);

    // A client that ended its phase early has already sent its syncComplete; waiting
    // for a second one would hang the exchange.
    if (!clientDone) {
        protocol.readMessage();
    }
    protocol.writeMessage(SyncMessage{SyncMessageType::syncComplete, {}});
    // Posted only after the last write went through; a failure anywhere earlier throws and is
    // posted as an error by serve() instead.
    post(M::SyncCompleted{});
}
