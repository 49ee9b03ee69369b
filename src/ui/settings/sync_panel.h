#pragma once

#include "core/sync/sync_connection.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class AppSettings;
class BusyButton;
class Clock;
class GoogleSignIn;
class LineIconLabel;
class PeerDirectory;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SecurityService;
class SyncService;
class TailscaleAuthService;
class TailscaleService;
struct PeerDevice;

// The Sync section of the settings screen: the tailnet node's status, connecting with a
// Google account and disconnecting, the registered devices and a sync with all of them.
// A view over the tailnet and sync services' published values; it keeps nothing of its
// own and rebuilds the affected part whenever one of them changes.
class SyncPanel : public QWidget {
    Q_OBJECT

public:
    // A device's last sync shows green for this long.
    static constexpr qint64 kRecentSyncSecs = 10 * 60;

    SyncPanel(GoogleSignIn &signIn, AppSettings &settings, PeerDirectory &peers,
              SecurityService &security, TailscaleService &tailnet, TailscaleAuthService &registry,
              SyncService &sync, const Clock &clock, QWidget *parent = nullptr);

protected:
    // Icons are drawn in the palette's colours: a new look draws them again.
    void changeEvent(QEvent *event) override;

private:
    void connectWithGoogle();
    void confirmRemove(const QString &deviceId);
    void refresh();
    void refreshStatus();
    void refreshDevices();
    void refreshSyncArea();
    QWidget *deviceRow(const PeerDevice &device);
    void tell(const QString &text);

    const Clock &m_clock;

    PeerDirectory &m_peers;
    TailscaleService &m_tailnet;
    TailscaleAuthService &m_registry;
    SyncService &m_syncService;
    SyncConnection m_connection;
    SecurityService &m_security;

    QLabel *m_statusHeader = nullptr;
    LineIconLabel *m_statusIcon = nullptr;
    QLabel *m_statusWord = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_error = nullptr;
    BusyButton *m_connectingRing = nullptr;
    QLabel *m_noKeyring = nullptr;
    QLabel *m_libraryMissing = nullptr;
    BusyButton *m_connect = nullptr;
    QPushButton *m_disconnect = nullptr;
    QWidget *m_devicesArea = nullptr;
    QLabel *m_devicesHeader = nullptr;
    QLabel *m_noDevices = nullptr;
    QFrame *m_deviceList = nullptr;
    QVBoxLayout *m_deviceRows = nullptr;
    QLabel *m_syncingLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_partial = nullptr;
    BusyButton *m_sync = nullptr;
    // Takes the green mark off devices whose last sync has grown old.
    QTimer m_ageTimer;
};
