#pragma once

#include "services/sync_worker.h"

#include <atomic>

// The long-lived listener: accepts sync connections on port 19023 of the tailnet address
// and serves them one at a time from its snapshot, until stop() or the bridge closes
// the listener.
class SyncListenerWorker : public SyncWorker {
    Q_OBJECT
public:
    using SyncWorker::SyncWorker;

    // Closes the listener so that a blocked accept returns and the thread ends after the
    // exchange it may be serving. Any thread.
    void stop();

protected:
    void run() override;

private:
    void serve(int64_t conn);
    void handleIncomingSync(class SyncProtocol &protocol, const QJsonObject &request);

    std::atomic<bool> m_stopping{false};
    // The open listener handle; whoever swaps it to 0 closes it.
    std::atomic<int64_t> m_listener{0};
};
