/*
 * Runs the dialling side of a memo sync over one connection and reports its course as posted
 * messages. runClientSync() keeps a fixed order: send digests and tombstones, read the answer,
 * send the memos the peer asked for, read the memos it has for this side, then exchange
 * syncComplete. How many memos to expect is worked out here from both sides' digests and
 * tombstones. run() begins and ends the exchange around this and turns an exception into a posted
 * error.
 */
#include "core/sync/sync_client_worker.h"

#include "core/sync/media_transfer.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_merge.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_protocol_error.h"
#include "core/sync/sync_worker_message.h"
#include "core/tailnet/tailscale_ffi.h"

namespace M = SyncWorkerMessages;

SyncClientWorker::SyncClientWorker(std::shared_ptr<const TailscaleFFI> ffi, int64_t node,
                                   QString peerIp, SyncSnapshot snapshot, SyncLimits limits,
                                   QObject *parent)
    : SyncWorker(std::move(ffi), node, std::move(snapshot), limits, parent),
      m_peerIp(std::move(peerIp)) {}

void SyncClientWorker::run() {
    const int64_t conn =
        m_ffi->dialTcp(m_node, m_peerIp + u':' + QString::number(SyncFormat::kPort));
    if (conn <= 0) {
        post(M::PeerOffline{});
        return;
    }
    const std::shared_ptr<Exchange> exchange = beginExchange(conn);
    SyncProtocol protocol = protocolFor(*exchange);
    try {
        runClientSync(protocol, *exchange);
    } catch (const std::exception &e) {
        // The memos that arrived intact are kept, as they would be one by one.
        postReceivedMemos(*exchange);
        postError(QStringLiteral("client: ") + errorText(e));
    }
    // Reached after success and after a caught exception alike, so an exchange that was begun is
    // also ended.
    endExchange(exchange);
}

void SyncClientWorker::postProgress(int total, int sent, int received, int totalFiles,
                                    int transferredFiles, bool force) {
    // Unforced reports closer than kProgressIntervalMs to the last one posted are dropped. The
    // clock restarts only when one is posted, so a steady flow of memos still lets one through per
    // interval.
    if (!force && m_sinceProgress.isValid() && m_sinceProgress.elapsed() < kProgressIntervalMs) {
        return;
    }
    m_sinceProgress.start();
    post(M::Progress{total, sent, received, totalFiles, transferredFiles});
}

void SyncClientWorker::runClientSync(SyncProtocol &protocol, Exchange &exchange) {
    const SyncSnapshot &snapshot = *exchange.snapshot;
    const QList<MemoDigest> ourDigests = snapshot.completeDigests();
    const QSet<QString> ourTombstones = snapshot.tombstoneIds();
    QJsonObject request{{QStringLiteral("digests"), SyncSnapshot::digestsJson(ourDigests)},
                        {QStringLiteral("tombstones"), snapshot.tombstonesJson()}};
    snapshot.addSecurityKeys(request);
    protocol.writeMessage(SyncMessage{SyncMessageType::syncRequest, request});

    const SyncMessage answer = protocol.readMessage();
    if (answer.type != SyncMessageType::syncResponse) {
        postError(QStringLiteral("unexpected: SyncMessageType.") +
                  syncMessageTypeName(answer.type));
        return;
    }
    const QJsonObject &r = answer.payload;
    postSecurityData(r);

    const QSet<QString> theirTombstones =
        SyncSnapshot::tombstoneIdsFromJson(r.value(QStringLiteral("tombstones")).toArray());
    for (const QString &id : theirTombstones) {
        // Only deletions this side has not recorded yet are passed on; the known ones need no
        // work.
        if (!ourTombstones.contains(id)) {
            post(M::ApplyTombstone{id});
        }
    }
    const QList<MemoDigest> theirDigests =
        SyncSnapshot::digestsFromJson(r.value(QStringLiteral("digests")).toArray());
    // The peer's digests come first because this counts what travels from the peer to here. The
    // number limits the receiving loop below. With 3 ids in needIds and 2 memos expected, the
    // total is 5.
    const qsizetype expected =
        SyncMerge::idsToMove(theirDigests, ourDigests, theirTombstones, ourTombstones).size();
    QStringList needIds;
    for (const QJsonValue &v : r.value(QStringLiteral("needIds")).toArray()) {
        needIds.append(v.toString());
    }
    const int total = static_cast<int>(needIds.size() + expected);
    // Files to receive become known memo by memo, as their memos arrive.
    int totalFiles = filesOf(snapshot, needIds);
    postProgress(total, 0, 0, totalFiles, 0);

    const Sent sent = sendMemos(protocol, snapshot, needIds);
    int transferredFiles = sent.files;
    postProgress(total, sent.memos, 0, totalFiles, transferredFiles);

    int received = 0;
    bool listenerDone = false;
    for (qsizetype i = 0; i < expected; ++i) {
        const SyncMessage m = protocol.readMessage();
        // The listener may send fewer memos than expected and finish early. Remembering that
        // avoids waiting for a second syncComplete at the end.
        if (m.type == SyncMessageType::syncComplete) {
            listenerDone = true;
            break;
        }
        if (m.type == SyncMessageType::memoData) {
            const Received files = receiveMemo(protocol, exchange, m);
            totalFiles += files.listed;
            transferredFiles += files.arrived;
            // Passing false lets the reports of quickly arriving memos be thinned out; the call
            // after the loop gives the final counts.
            postProgress(total, sent.memos, ++received, totalFiles, transferredFiles, false);
        }
    }
    postReceivedMemos(exchange);
    postProgress(total, sent.memos, received, totalFiles, transferredFiles);
    protocol.writeMessage(SyncMessage{SyncMessageType::syncComplete, {}});
    // Waiting for the listener's own syncComplete lets it finish writing before this side
    // closes the connection. Everything has been exchanged by then, so a connection that
    // ends instead does not spoil the exchange.
    if (!listenerDone) {
        try {
            protocol.readMessage();
        } catch (const SyncProtocolError &) {
        }
    }
    // Posted only when no step above threw or returned early; a SyncProtocolError during the last
    // wait still counts as complete.
    post(M::SyncCompleted{});
}
