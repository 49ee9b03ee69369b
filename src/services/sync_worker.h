#pragma once

#include "services/sync_snapshot.h"

#include <QJsonObject>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>

class SyncProtocol;
class TailscaleFFI;

// A background sync thread: it works on its own snapshot, reaches the peer through the
// bridge and reports every change it wants made as a message(). message() is emitted
// on the worker's thread; receivers on the user-interface thread get the messages
// queued, in the order they were sent.
class SyncWorker : public QThread {
    Q_OBJECT
public:
    SyncWorker(std::shared_ptr<const TailscaleFFI> ffi, int64_t node, SyncSnapshot snapshot,
               QObject *parent = nullptr);

    // Milliseconds since the open connection last moved bytes; 0 without a connection.
    // Any thread.
    qint64 idleMs() const;
    // Closes the open connection so that a read or write blocked on a silent peer fails
    // and the exchange ends with "read failed" / "write failed". Any thread.
    void abortExchange();

Q_SIGNALS:
    void message(const QVariantMap &message);

protected:
    void post(const QVariantMap &m) { Q_EMIT message(m); }
    void postType(const QString &type);
    void postError(const QString &text);
    // Hands the peer's password data (salt, verifier and, when sent, change time) found
    // in a syncRequest or syncResponse payload to the main side.
    void postSecurityData(const QJsonObject &payload);
    static QString errorText(const std::exception &e);
    // Reads the media sequence after a memoData and posts a "storeFile" per verified file.
    void receiveMedia(SyncProtocol &protocol);
    // Sends memoData and the media sequence for each of `ids` the snapshot holds, in
    // order; ids it no longer holds are skipped. Returns how many memos went out.
    int sendMemos(SyncProtocol &protocol, const QStringList &ids);

    // The exchange on `conn`, on the worker's thread: a protocol whose bridge reads and
    // writes keep idleMs() current. endExchange() closes the connection.
    SyncProtocol beginExchange(int64_t conn);
    void endExchange();

    const std::shared_ptr<const TailscaleFFI> m_ffi;
    const int64_t m_node;
    const SyncSnapshot m_snapshot;

private:
    friend struct TrackedBridgeCalls;
    void touch();

    std::shared_ptr<const TailscaleFFI> m_trackedFfi;
    // The connection of the running exchange; whoever swaps it to 0 closes it.
    std::atomic<int64_t> m_conn{0};
    std::atomic<qint64> m_lastIoMs{0};  // steady clock
};
