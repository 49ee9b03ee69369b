#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>

// How long a peer may take, and how many peers the listener holds at once. A misbehaving
// or stalled peer is cut by these so it cannot hold sync for the others.
struct SyncLimits {
    // A frame has to be through within this once this side waits for it or starts to
    // send it. The wait for a file header is exempt until its first byte arrives: the
    // sender hashes the whole file before it can send the header.
    std::chrono::milliseconds messageTimeout = std::chrono::seconds(60);
    // The whole exchange, attachment files included.
    std::chrono::milliseconds exchangeTimeout = std::chrono::hours(1);
    // Connections the listener serves at once; beyond that a new connection takes the
    // place of the oldest one that has not sent its first message yet, or is refused.
    int maxConnections = 16;
};

// The deadlines of one exchange, started with it. The thread that runs the exchange
// marks each frame; any other thread may ask whether a deadline has passed and then
// close the connection, which makes a blocked bridge read or write fail.
class SyncDeadlines {
public:
    explicit SyncDeadlines(const SyncLimits &limits);

    void frameStarted();
    void frameEnded();
    bool isOverdue() const;

    static qint64 nowMs();

private:
    const qint64 m_messageMs;
    const qint64 m_exchangeDeadline;
    std::atomic<qint64> m_frameDeadline{0};  // 0: no frame under way
};
