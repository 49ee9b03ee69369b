#pragma once

#include <QFuture>

// The tailnet node of this device.
class TailscaleService {
public:
    // Binds the bridge library; false when it is absent, and every sync feature then
    // treats the peer network as unavailable.
    static bool initBindings();
    static bool isBound();
    // Stops the sync listener and closes the node; finishes at once when nothing runs.
    static QFuture<void> disconnect();
};
