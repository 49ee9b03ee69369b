/*
 * Gives a sync thread its exchange bracket, a measure of how long its connection has been silent,
 * and helpers that turn results into posted messages. beginExchange() ties the worker to the
 * current thread and returns a protocol over a second call table, whose read and write pass to the
 * real bridge and then note the time. idleMs() reports from that time, and abortExchange() closes
 * the connection even while an exchange is running.
 */
#include "services/sync_worker.h"

#include "native/tailscale_ffi.h"
#include "services/media_transfer.h"
#include "services/sync_protocol.h"
#include "services/sync_worker_message.h"
#include "utils/tarno_error.h"

#include <QDeadlineTimer>

namespace M = SyncWorkerMessage;

namespace {

qint64 steadyMs() {
    return QDeadlineTimer::current().deadline();
}

}  // namespace

// Bridge reads and writes that note the time of each on the worker that runs them. The
// bridge takes plain function pointers, so the worker is found through its thread.
struct TrackedBridgeCalls {
    static inline thread_local SyncWorker *t_worker = nullptr;

    static int32_t read(int64_t conn, uint8_t *buf, int32_t len, int64_t node) {
        const int32_t n = t_worker->m_ffi->calls.read(conn, buf, len, node);
        // Noted once the call has returned, so idleMs() keeps growing while a read is blocked.
        t_worker->touch();
        return n;
    }
    static int32_t write(int64_t conn, const uint8_t *buf, int32_t len, int64_t node) {
        const int32_t n = t_worker->m_ffi->calls.write(conn, buf, len, node);
        t_worker->touch();
        return n;
    }
};

SyncWorker::SyncWorker(std::shared_ptr<const TailscaleFFI> ffi, int64_t node, SyncSnapshot snapshot,
                       QObject *parent)
    : QThread(parent), m_ffi(std::move(ffi)), m_node(node), m_snapshot(std::move(snapshot)) {
    // Only read and write are replaced in this copy; m_ffi keeps the originals, which the
    // replacements call, so they do not recurse into themselves.
    TailscaleFFI::Calls calls = m_ffi->calls;
    calls.read = &TrackedBridgeCalls::read;
    calls.write = &TrackedBridgeCalls::write;
    m_trackedFfi = std::make_shared<TailscaleFFI>(calls);
}

qint64 SyncWorker::idleMs() const {
    return m_conn.load() > 0 ? steadyMs() - m_lastIoMs.load() : 0;
}

void SyncWorker::abortExchange() {
    // The swap to 0 hands the connection to one caller, so an abort and endExchange() cannot both
    // close it.
    if (const int64_t conn = m_conn.exchange(0); conn > 0) {
        m_ffi->calls.closeConn(conn);
    }
}

void SyncWorker::touch() {
    m_lastIoMs = steadyMs();
}

SyncProtocol SyncWorker::beginExchange(int64_t conn) {
    // Must run on the thread that does the I/O: t_worker is thread-local and the tracked calls
    // dereference it.
    TrackedBridgeCalls::t_worker = this;
    // Comes before m_conn is published; otherwise a connection opened 60 s after the last I/O
    // would at once report 60000 ms of silence.
    touch();
    m_conn = conn;
    return SyncProtocol(m_trackedFfi, conn, m_node);
}

void SyncWorker::endExchange() {
    abortExchange();
}

void SyncWorker::postType(const QString &type) {
    post({{SyncWorkerMessage::kType, type}});
}

void SyncWorker::postError(const QString &text) {
    post({{SyncWorkerMessage::kType, SyncWorkerMessage::kError},
          {SyncWorkerMessage::kMessage, text}});
}

QString SyncWorker::errorText(const std::exception &e) {
    const auto *tarno = dynamic_cast<const TarnoError *>(&e);
    return tarno ? tarno->message() : QString::fromLocal8Bit(e.what());
}

void SyncWorker::receiveMedia(SyncProtocol &protocol) {
    MediaTransfer::receiveMediaFiles(
        protocol, m_snapshot.basePath, [this](const QString &path, const QString &tempPath) {
            post({{SyncWorkerMessage::kType, SyncWorkerMessage::kStoreFile},
                  {SyncWorkerMessage::kPath, path},
                  {SyncWorkerMessage::kTempPath, tempPath}});
        });
}

void SyncWorker::postSecurityData(const QJsonObject &payload) {
    const QString saltKey = QStringLiteral("pbkdf2Salt");
    const QString hashKey = QStringLiteral("passwordHash");
    const QString changedKey = QStringLiteral("passwordChangedAt");
    if (!payload.contains(saltKey) || !payload.contains(hashKey)) {
        return;
    }
    QVariantMap m{{M::kType, M::kImportSecurityData},
                  {M::kSalt, payload.value(saltKey).toString()},
                  {M::kHash, payload.value(hashKey).toString()}};
    // A change time that is missing or not a string leaves the entry out of the message instead of
    // adding an empty one.
    if (payload.value(changedKey).isString()) {
        m.insert(M::kChangedAt, payload.value(changedKey).toString());
    }
    post(m);
}

int SyncWorker::sendMemos(SyncProtocol &protocol, const QStringList &ids) {
    const QHash<QString, qsizetype> index = m_snapshot.memoIndex();
    int sent = 0;
    for (const QString &id : ids) {
        const auto it = index.constFind(id);
        // An id with no memo in the snapshot is skipped and not counted.
        if (it == index.cend()) {
            continue;
        }
        const QJsonObject &memo = m_snapshot.memos[*it];
        protocol.writeMessage(
            SyncMessage{SyncMessageType::memoData, {{QStringLiteral("memo"), memo}}});
        // Sent directly after its memo, matching the order in which the listener reads them.
        MediaTransfer::sendMediaFiles(protocol, memo, m_snapshot.basePath);
        ++sent;
    }
    return sent;
}
