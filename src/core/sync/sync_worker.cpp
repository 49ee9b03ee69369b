/*
 * Holds the steps that sync exchanges share, from opening to closing. beginExchange() ties a
 * connection to the current snapshot and fresh deadlines, protocolFor() wraps it for reading and
 * writing, and endExchange() closes and forgets it. Between these, received memos gather in the
 * exchange and leave as messages, while sending reads from a snapshot. The two mutexes are not
 * held together here, so they need no locking order.
 */
#include "core/sync/sync_worker.h"

#include "core/common/tarno_error.h"
#include "core/journal/memo.h"
#include "core/sync/media_transfer.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_protocol_error.h"
#include "core/sync/sync_worker_message.h"
#include "core/tailnet/tailscale_ffi.h"

#include <algorithm>
#include <utility>

namespace M = SyncWorkerMessages;

SyncWorker::SyncWorker(std::shared_ptr<const TailscaleFFI> ffi, int64_t node, SyncSnapshot snapshot,
                       SyncLimits limits, QObject *parent)
    : QThread(parent),
      m_ffi(std::move(ffi)),
      m_node(node),
      m_limits(limits),
      m_snapshot(std::make_shared<const SyncSnapshot>(std::move(snapshot))) {}

void SyncWorker::replaceSnapshot(SyncSnapshot snapshot) {
    auto next = std::make_shared<const SyncSnapshot>(std::move(snapshot));
    const std::lock_guard lock(m_snapshotMutex);
    // The lock is declared after `next` and so is released first: the old snapshot, if this was
    // its last owner, is destroyed outside the mutex.
    m_snapshot.swap(next);
}

int SyncWorker::endOverdueExchanges() {
    const std::lock_guard lock(m_exchangesMutex);
    int closed = 0;
    for (const auto &exchange : m_exchanges) {
        // A closed exchange stays listed until endExchange() removes it; its conn of 0 keeps a
        // later call from counting it again.
        if (exchange->conn.load() > 0 && exchange->deadlines.isOverdue()) {
            closeConnection(*exchange);
            ++closed;
        }
    }
    return closed;
}

std::shared_ptr<SyncWorker::Exchange> SyncWorker::beginExchange(int64_t conn) {
    std::shared_ptr<const SyncSnapshot> snapshot;
    {
        const std::lock_guard lock(m_snapshotMutex);
        // Copying the shared pointer keeps this snapshot alive after replaceSnapshot() swaps in
        // another.
        snapshot = m_snapshot;
    }
    auto exchange = std::make_shared<Exchange>(conn, m_limits, std::move(snapshot));
    const std::lock_guard lock(m_exchangesMutex);
    m_exchanges.push_back(exchange);
    return exchange;
}

SyncProtocol SyncWorker::protocolFor(Exchange &exchange) const {
    // The protocol gets the handle as it is now and a pointer to the exchange's deadlines, so the
    // exchange should outlive it.
    return SyncProtocol(m_ffi, exchange.conn.load(), m_node, &exchange.deadlines);
}

void SyncWorker::endExchange(const std::shared_ptr<Exchange> &exchange) {
    closeConnection(*exchange);
    const std::lock_guard lock(m_exchangesMutex);
    std::erase(m_exchanges, exchange);
}

void SyncWorker::closeConnection(Exchange &exchange) const {
    // The swap is atomic: if two threads close handle 7 at once, one gets 7 and closes it, the
    // other gets 0 and does nothing.
    if (const int64_t conn = exchange.conn.exchange(0); conn > 0) {
        m_ffi->calls.closeConn(conn);
    }
}

void SyncWorker::postError(const QString &text) {
    post(M::Error{text});
}

QString SyncWorker::errorText(const std::exception &e) {
    const auto *tarno = dynamic_cast<const TarnoError *>(&e);
    return tarno ? tarno->message() : QString::fromLocal8Bit(e.what());
}

SyncWorker::Received SyncWorker::receiveMemo(SyncProtocol &protocol, Exchange &exchange,
                                             const SyncMessage &memoData) {
    QString error;
    std::optional<Memo> memo =
        Memo::fromSyncJson(memoData.payload.value(QStringLiteral("memo")).toObject(), &error);
    if (!memo) {
        throw SyncProtocolError(QStringLiteral("unreadable memo: ") + error);
    }
    // Copied before the memo is moved away, since the file callback below still needs the id.
    const QString memoId = memo->id;
    Received received;
    received.listed = static_cast<int>(MediaTransfer::collectMediaPaths(*memo).size());
    exchange.received.append(std::move(*memo));
    MediaTransfer::receiveMediaFiles(
        protocol, exchange.snapshot->basePath,
        [this, &exchange, &received, &memoId](const QString &path, const QString &tempPath) {
            // The memo must be posted before its files. The first file sends the gathered batch;
            // for the memo's further files the list is empty and this posts nothing.
            postReceivedMemos(exchange);
            post(M::StoreFile{memoId, path, tempPath});
            ++received.arrived;
        });
    // Batches grow only while more input is already read ahead. If 600 memos without files arrive
    // that way, 512 are posted at the 512th and the other 88 once nothing is left ahead.
    if (exchange.received.size() >= kMaxMemoBatch || !protocol.hasReadAhead()) {
        postReceivedMemos(exchange);
    }
    return received;
}

void SyncWorker::postReceivedMemos(Exchange &exchange) {
    if (!exchange.received.isEmpty()) {
        // std::exchange leaves an empty list behind, ready for the next batch.
        post(M::StoreMemos{std::exchange(exchange.received, {})});
    }
}

void SyncWorker::postSecurityData(const QJsonObject &payload) {
    const QString saltKey = QStringLiteral("pbkdf2Salt");
    const QString hashKey = QStringLiteral("passwordHash");
    const QString changedKey = QStringLiteral("passwordChangedAt");
    // Salt and hash count only as a pair; with either key missing, nothing is posted. The change
    // time is optional, and one that is not a string is passed on as absent.
    if (!payload.contains(saltKey) || !payload.contains(hashKey)) {
        return;
    }
    const QJsonValue changedAt = payload.value(changedKey);
    post(M::ImportSecurityData{
        payload.value(saltKey).toString(), payload.value(hashKey).toString(),
        changedAt.isString() ? std::optional(changedAt.toString()) : std::nullopt});
}

SyncWorker::Sent SyncWorker::sendMemos(SyncProtocol &protocol, const SyncSnapshot &snapshot,
                                       const QStringList &ids) {
    const QHash<QString, qsizetype> index = snapshot.memoIndex();
    Sent sent;
    for (const QString &id : ids) {
        const auto it = index.constFind(id);
        if (it == index.cend()) {
            continue;
        }
        const Memo memo = snapshot.memoAt(*it);
        protocol.queueMemoData(memo);
        sent.files += MediaTransfer::sendMediaFiles(protocol, memo, snapshot.basePath);
        ++sent.memos;
    }
    // Memo data is only queued in the loop, so the flush is needed for what is still waiting after
    // the last memo.
    protocol.flush();
    return sent;
}

// Counts paths from the memos alone, without looking at the disk. For ids whose memos list 2 and 1
// files plus one unknown id, the result is 3; an id given twice counts twice, just as sendMemos()
// would handle it twice.
int SyncWorker::filesOf(const SyncSnapshot &snapshot, const QStringList &ids) {
    const QHash<QString, qsizetype> index = snapshot.memoIndex();
    int files = 0;
    for (const QString &id : ids) {
        if (const auto it = index.constFind(id); it != index.cend()) {
            files +=
                static_cast<int>(MediaTransfer::collectMediaPaths(snapshot.memoAt(*it)).size());
        }
    }
    return files;
}
