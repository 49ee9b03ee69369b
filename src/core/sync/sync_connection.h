#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <memory>
#include <variant>

class AppSettings;
class GoogleSignIn;
class PeerDirectory;
class SyncService;
class TailscaleAuthService;
class TailscaleService;

// The steps behind the sync panel's buttons: joining the user's tailnet with a Google
// sign-in, leaving it, removing a device and a sync with every device. Each step
// finishes its future once done; its continuations run on the user-interface thread and
// only while this object lives (the future is then cancelled).
class SyncConnection : public QObject {
    Q_OBJECT

public:
    // The user did not sign in to Google; nothing was stored.
    struct SignInRefused {
        bool operator==(const SignInRefused &) const = default;
    };
    // The key, the enabled flag or the registration failed; what was stored before the
    // failing step stays.
    struct Failed {
        QString error;
        bool operator==(const Failed &) const = default;
    };
    // The node did not come up; the tailnet status and error say why.
    struct NodeFailed {
        bool operator==(const NodeFailed &) const = default;
    };
    // The node is up and the user's other devices are peers; `newDevices` were added.
    struct Connected {
        int newDevices = 0;
        bool operator==(const Connected &) const = default;
    };
    using ConnectResult = std::variant<SignInRefused, Failed, NodeFailed, Connected>;

    SyncConnection(GoogleSignIn &signIn, AppSettings &settings, PeerDirectory &peers,
                   TailscaleService &tailnet, TailscaleAuthService &registry, SyncService &sync,
                   QObject *parent = nullptr);

    // Signs in when no Google account is, obtains a node key from the device registry,
    // stores it and sync enabled, brings the node up and registers the user's devices.
    // A node left over from a failed start is closed first. Without a keyring the key
    // cannot be stored: the node still comes up, for this run only.
    QFuture<ConnectResult> connectWithGoogle();
    // Stores sync disabled and closes the node.
    QFuture<void> disconnect();
    // Removes the peer from the stored list and publishes it; a registry device ("hs-")
    // is first deleted from the registry, whatever the registry answers.
    QFuture<void> removeDevice(const QString &deviceId);
    // Registers the user's devices, then runs a sync pass.
    QFuture<void> syncWithAllDevices();

private:
    using ResultPromise = std::shared_ptr<QPromise<ConnectResult>>;

    void obtainKeyAndConnect(const ResultPromise &result);
    void bringUp(const QString &key, const ResultPromise &result);
    void registerDevices(const ResultPromise &result);

    GoogleSignIn &m_signIn;
    AppSettings &m_settings;
    PeerDirectory &m_peers;
    TailscaleService &m_tailnet;
    TailscaleAuthService &m_registry;
    SyncService &m_sync;
};
