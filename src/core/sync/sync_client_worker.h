#pragma once

#include "core/sync/sync_worker.h"

#include <QElapsedTimer>

// One exchange as the client with one peer during a sync pass. Ends after posting
// exactly one result: SyncCompleted, PeerOffline or Error.
class SyncClientWorker : public SyncWorker {
    Q_OBJECT
public:
    SyncClientWorker(std::shared_ptr<const TailscaleFFI> ffi, int64_t node, QString peerIp,
                     SyncSnapshot snapshot, SyncLimits limits = {}, QObject *parent = nullptr);

protected:
    void run() override;

private:
    void runClientSync(class SyncProtocol &protocol, Exchange &exchange);
    // Posts the counts at most every kProgressIntervalMs unless `force`d: a first sync
    // receives thousands of memos a second, more than anyone can read.
    void postProgress(int total, int sent, int received, int totalFiles, int transferredFiles,
                      bool force = true);

    static constexpr qint64 kProgressIntervalMs = 100;
    const QString m_peerIp;
    QElapsedTimer m_sinceProgress;  // since the last progress posted
};
