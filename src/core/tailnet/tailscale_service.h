#pragma once

#include "core/common/value_notifier.h"

#include "core/tailnet/tailscale_status.h"

#include <QFuture>
#include <QString>

#include <cstdint>
#include <memory>

class TailscaleFFI;

// The embedded tailnet node of this device, run through the bridge library. Its state
// changes only on the user-interface thread; starting and closing the node block inside
// the bridge and run on one-shot workers.
//
// The sync listener follows statusNotifier(): it runs exactly while the status is
// connected, so the listener stops (synchronously, on the change to disconnected)
// before disconnect() closes the node.
class TailscaleService {
public:
    // Binds the bridge library; false when it is absent, and every sync feature then
    // treats the peer network as unavailable.
    static bool initBindings();
    static bool isBound();
    // The binding shared with the sync workers; nullptr when not bound.
    static std::shared_ptr<const TailscaleFFI> binding();
    // The running node; 0 when none.
    static int64_t nodeHandle();

    // Brings a node up with `authKey`; finishes when the start has ended, with the
    // outcome in the notifiers. Callers call it only while no node runs.
    static QFuture<void> connect(const QString &authKey);
    // Stops the sync listener and closes the node; finishes at once when nothing runs.
    static QFuture<void> disconnect();

    static TailscaleStatusNotifier &statusNotifier();
    static OptionalTextNotifier &ipNotifier();     // the node's addresses joined by ","
    static OptionalTextNotifier &errorNotifier();  // the last failure's text

    // "tarno-" + the platform word + "-" + the first 8 characters of the device id
    // with its "-" removed.
    static QString hostname();
    // The node's state directory: the base path + "/tailscale_state".
    static QString stateDirectory();
};
