#pragma once

#include "services/sync_snapshot.h"

#include <QThread>
#include <QVariantMap>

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

Q_SIGNALS:
    void message(const QVariantMap &message);

protected:
    void post(const QVariantMap &m) { Q_EMIT message(m); }
    void postType(const QString &type);
    void postError(const QString &text);
    static QString errorText(const std::exception &e);
    // Reads the media sequence after a memoData and posts a "storeFile" per verified file.
    void receiveMedia(SyncProtocol &protocol);

    const std::shared_ptr<const TailscaleFFI> m_ffi;
    const int64_t m_node;
    const SyncSnapshot m_snapshot;
};
