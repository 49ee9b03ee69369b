#pragma once

#include "core/tailnet/peer_device.h"

#include "core/tailnet/discovered_device.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>

class GoogleAccount;

// The maker's device registry: hands out node auth keys and lists the nodes of the
// signed-in Google user, which become the peer devices the sync client walks. Every
// request is a JSON POST with "X-API-Key" that fails after 15 seconds. Every peer list
// it stores it also publishes. Used on the user-interface thread.
class TailscaleAuthService {
public:
    static void setGoogleAccount(std::shared_ptr<GoogleAccount> account);

    // A node auth key for the signed-in account. Fails (TarnoError) with "Google sign-in
    // required", "Failed to obtain Google ID token", "Empty auth key returned",
    // "Tailscale auth failed: " + reason, a time-out or a body that is not JSON. Signing
    // in with another account than before first clears the node state, the stored key
    // and the peer list. The caller stores the key.
    static QFuture<QString> obtainAuthKey();
    // Registers the user's other devices as "hs-" peers and drops "hs-" peers the
    // registry no longer lists; peers added by hand stay. The number of new peers; any
    // failure gives 0.
    static QFuture<int> autoRegisterPeers();
    // Removes a registry device ("hs-" + node id); false on any failure.
    static QFuture<bool> deleteDevice(const QString &deviceId);

    // Publishes the stored peer list.
    static void refreshPeerDevices();
    // The stored peer list as last published.
    static PeerDevicesNotifier &peerDevicesNotifier();

private:
    static QFuture<QList<DiscoveredDevice>> discoverDevices();
    static QFuture<QString> getIdToken();
};
