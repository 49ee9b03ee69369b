#pragma once

#include "core/sync/sync_worker.h"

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
    void runClientSync(class SyncProtocol &protocol, const SyncSnapshot &snapshot);
    void postProgress(int total, int sent, int received, int totalFiles, int transferredFiles);

    const QString m_peerIp;
};
