#pragma once

#include "core/sync/sync_worker.h"

#include <atomic>
#include <memory>
#include <vector>

// The long-lived listener: accepts sync connections on port 19023 of the tailnet address
// and serves each on a thread of its own from the snapshot current when it arrived, at most
// SyncLimits::maxConnections at once, until stop() or the bridge closes the listener.
// The thread ends once the exchanges under way have ended.
class SyncListenerWorker : public SyncWorker {
    Q_OBJECT
public:
    using SyncWorker::SyncWorker;

    // Closes the listener so that a blocked accept returns. Any thread.
    void stop();
    // False once the worker no longer accepts: its port is free again, although
    // exchanges under way may still run. Any thread.
    bool isAccepting() const { return m_accepting; }

Q_SIGNALS:
    // Emitted on the worker's thread when isAccepting() turns false.
    void stoppedAccepting();

protected:
    void run() override;

private:
    void admit(int64_t conn);
    // Closes the oldest connection that has not sent its first message; false when
    // every connection has.
    bool evictWaitingConnection();
    void serve(const std::shared_ptr<Exchange> &exchange);
    void handleIncomingSync(class SyncProtocol &protocol, Exchange &exchange,
                            const QJsonObject &request);

    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_accepting{true};
    // The open listener handle; whoever swaps it to 0 closes it.
    std::atomic<int64_t> m_listener{0};
    std::vector<std::unique_ptr<QThread>> m_threads;  // the accepting thread's only
};
