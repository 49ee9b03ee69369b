#pragma once

#include "core/tailnet/peer_device.h"

#include "core/tailnet/discovered_device.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class AppSettings;
class GoogleAccount;
class PeerDirectory;
class QNetworkAccessManager;
class TailscaleService;

// The maker's device registry: hands out node auth keys and lists the nodes of the
// signed-in Google user, which become the peer devices the sync client walks. Every
// request is a JSON POST with "X-API-Key" that fails after 15 seconds. Every peer list
// it stores it also publishes, and keeps in `directory`; the account it registered under
// is kept in `settings`. Used on the user-interface thread. The application makes one for
// its node.
class TailscaleAuthService {
public:
    TailscaleAuthService(TailscaleService &tailnet, AppSettings &settings,
                         PeerDirectory &directory);
    TailscaleAuthService(const TailscaleAuthService &) = delete;
    TailscaleAuthService &operator=(const TailscaleAuthService &) = delete;
    ~TailscaleAuthService();

    // The account whose ID token the registry asks for; none fails every request.
    void setGoogleAccount(std::shared_ptr<GoogleAccount> account);

    // A node auth key for the signed-in account. Fails (TarnoError) with "Google sign-in
    // required", "Failed to obtain Google ID token", "Empty auth key returned",
    // "Tailscale auth failed: " + reason, a time-out or a body that is not JSON. Signing
    // in with another account than before first clears the node state, the stored key
    // and the peer list. The caller stores the key.
    QFuture<QString> obtainAuthKey();
    // Registers the user's other devices as "hs-" peers and drops "hs-" peers the
    // registry no longer lists; peers added by hand stay. The number of new peers; any
    // failure gives 0.
    QFuture<int> autoRegisterPeers();
    // Removes a registry device ("hs-" + node id); false on any failure.
    QFuture<bool> deleteDevice(const QString &deviceId);

    // Publishes the stored peer list.
    void refreshPeerDevices();
    // The stored peer list as last published.
    PeerDevicesNotifier &peerDevicesNotifier() { return m_peers; }

private:
    QFuture<QList<DiscoveredDevice>> discoverDevices();
    QFuture<QString> getIdToken();
    // Made on the first request, so that start-up does not pay for it.
    QNetworkAccessManager &network();

    TailscaleService &m_tailnet;
    AppSettings &m_settings;
    PeerDirectory &m_directory;
    std::shared_ptr<GoogleAccount> m_account;
    PeerDevicesNotifier m_peers;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Receiver of every continuation that reaches into this object; declared last, so
    // an answer arriving after the service has gone is dropped.
    QObject m_context;
};
