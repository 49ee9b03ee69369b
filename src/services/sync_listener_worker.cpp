/*
 * Runs the answering side of an exchange on its own thread: it listens, accepts one connection at
 * a time and answers a ping or a sync request from the snapshot it holds. A sync goes through
 * fixed phases: compare digests and tombstones, respond, receive the memos asked for, send the
 * client its share, then trade syncComplete. Tombstones, memos and password data are posted as
 * messages rather than applied here.
 */
#include "services/sync_listener_worker.h"

#include "native/tailscale_ffi.h"
#include "services/media_transfer.h"
#include "services/sync_format.h"
#include "services/sync_merge.h"
#include "services/sync_protocol.h"
#include "services/sync_worker_message.h"

namespace M = SyncWorkerMessage;

void SyncListenerWorker::stop() {
    // Set before the handle is swapped out: run() publishes the handle and then reads this flag,
    // so at least one side sees the other's write. The swap to 0 lets only one of them close the
    // listener.
    m_stopping = true;
    if (const int64_t ln = m_listener.exchange(0); ln > 0) {
        m_ffi->calls.closeListener(ln);
    }
}

void SyncListenerWorker::run() {
    const int64_t ln =
        m_ffi->listenTcp(m_node, QStringLiteral(":") + QString::number(SyncFormat::kPort));
    if (ln <= 0) {
        postError(QStringLiteral("listen failed"));
        return;
    }
    m_listener = ln;
    if (m_stopping) {  // stop() came before the handle was published
        stop();
        return;
    }
    post({{M::kType, M::kListenerHandle}, {M::kLnHandle, QVariant::fromValue<qint64>(ln)}});
    for (;;) {
        const int64_t conn = m_ffi->calls.accept(ln, m_node);
        if (conn < 1) {
            break;
        }
        serve(conn);
    }
    // If accept failed without a stop(), the handle is still published and is closed here;
    // otherwise the swap yields 0 and this closes nothing.
    stop();
}

void SyncListenerWorker::serve(int64_t conn) {
    SyncProtocol protocol = beginExchange(conn);
    // An exception ends this exchange but not the accept loop: it is posted as an error and
    // endExchange() still runs before the next accept.
    try {
        const SyncMessage first = protocol.readMessage();
        switch (first.type) {
            case SyncMessageType::ping:
                protocol.writeMessage(
                    SyncMessage{SyncMessageType::pong,
                                {{QStringLiteral("deviceId"), m_snapshot.deviceId},
                                 {QStringLiteral("deviceName"), m_snapshot.deviceName}}});
                break;
            case SyncMessageType::syncRequest:
                handleIncomingSync(protocol, first.payload);
                break;
            default:
                break;
        }
    } catch (const std::exception &e) {
        postError(QStringLiteral("responder: ") + errorText(e));
    }
    endExchange();
}

void SyncListenerWorker::handleIncomingSync(SyncProtocol &protocol, const QJsonObject &request) {
    postSecurityData(request);

    const QList<MemoDigest> theirDigests =
        SyncSnapshot::digestsFromJson(request.value(QStringLiteral("digests")).toArray());
    const QJsonArray theirTombstoneArray = request.value(QStringLiteral("tombstones")).toArray();
    const QSet<QString> theirTombstones = SyncSnapshot::tombstoneIdsFromJson(theirTombstoneArray);
    const QSet<QString> ourTombstones = m_snapshot.tombstoneIds();
    for (const QString &id : theirTombstones) {
        if (!ourTombstones.contains(id)) {
            post({{M::kType, M::kApplyTombstone}, {M::kMemoId, id}});
        }
    }

    const QList<MemoDigest> ourDigests = m_snapshot.completeDigests();
    // A memo stamped 10:00 by the client and 09:00 here lands in needIds; with the stamps reversed
    // it lands in sendIds.
    const QStringList needIds =
        SyncMerge::idsToMove(theirDigests, ourDigests, theirTombstones, ourTombstones);
    const QStringList sendIds =
        SyncMerge::idsToMove(ourDigests, theirDigests, ourTombstones, theirTombstones);

    QJsonObject response{{QStringLiteral("digests"), SyncSnapshot::digestsJson(ourDigests)},
                         {QStringLiteral("tombstones"), m_snapshot.tombstonesJson()},
                         {QStringLiteral("needIds"), QJsonArray::fromStringList(needIds)}};
    m_snapshot.addSecurityKeys(response);
    protocol.writeMessage(SyncMessage{SyncMessageType::syncResponse, response});

    // With three needed ids and a client that sends two memos and then syncComplete, the third
    // read sets this and ends the loop.
    bool clientDone = false;
    for (qsizetype i = 0; i < needIds.size(); ++i) {
        const SyncMessage m = protocol.readMessage();
        if (m.type == SyncMessageType::syncComplete) {
            clientDone = true;
            break;
        }
        if (m.type == SyncMessageType::memoData) {
            post({{M::kType, M::kStoreMemo},
                  {M::kMemo, m.payload.value(QStringLiteral("memo")).toObject()}});
            // A memo's media follow it on the same connection, so they must be read before the
            // next message.
            receiveMedia(protocol);
        }
    }

    sendMemos(protocol, sendIds);

    // A client that ended its phase early has already sent its syncComplete; waiting
    // for a second one would hang the exchange.
    if (!clientDone) {
        protocol.readMessage();
    }
    protocol.writeMessage(SyncMessage{SyncMessageType::syncComplete, {}});
    postType(M::kSyncCompleted);
}
