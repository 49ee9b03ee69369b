#pragma once

#include "core/common/value_notifier.h"

#include "core/tailnet/tailscale_status.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class PathService;
class PeerDirectory;
class TailscaleFFI;

// The embedded tailnet node of this device, run through the bridge library. Its state
// changes only on the user-interface thread; starting and closing the node block inside
// the bridge and run on one-shot workers.
//
// The sync listener follows statusNotifier(): it runs exactly while the status is
// connected, so the listener stops (synchronously, on the change to disconnected)
// before disconnect() closes the node. The application makes one.
class TailscaleService {
public:
    // Names its node after the device id that `peers` keeps and keeps its state under
    // the base path of `tree`.
    TailscaleService(PeerDirectory &peers, const PathService &tree);
    TailscaleService(const TailscaleService &) = delete;
    TailscaleService &operator=(const TailscaleService &) = delete;

    // Binds the bridge library; false when it is absent, and every sync feature then
    // treats the peer network as unavailable.
    bool initBindings();
    bool isBound() const;
    // The binding shared with the sync workers; nullptr when not bound.
    std::shared_ptr<const TailscaleFFI> binding() const;
    // The running node; 0 when none.
    int64_t nodeHandle() const;

    // Brings a node up with `authKey`; finishes when the start has ended, with the
    // outcome in the notifiers. Callers call it only while no node runs.
    QFuture<void> connect(const QString &authKey);
    // Stops the sync listener and closes the node; finishes at once when nothing runs.
    QFuture<void> disconnect();

    TailscaleStatusNotifier &statusNotifier() { return m_status; }
    OptionalTextNotifier &ipNotifier() { return m_ip; }        // the node's addresses joined by ","
    OptionalTextNotifier &errorNotifier() { return m_error; }  // the last failure's text

    // "tarno-" + the platform word + "-" + the first 8 characters of `deviceId` with its
    // "-" removed.
    static QString hostname(const QString &deviceId);
    // The node's state directory: the base path + "/tailscale_state".
    QString stateDirectory() const;

private:
    void fail(const QString &error);

    PeerDirectory &m_peers;
    const PathService &m_tree;
    std::shared_ptr<const TailscaleFFI> m_binding;
    int64_t m_node = 0;
    TailscaleStatusNotifier m_status;
    OptionalTextNotifier m_ip;
    OptionalTextNotifier m_error;
    // Receiver of the start's outcome; declared last, so an outcome arriving after the
    // service has gone is dropped.
    QObject m_context;
};
