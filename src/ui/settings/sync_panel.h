#pragma once

#include "core/sync/sync_connection.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class BusyButton;
class GoogleSignIn;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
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

    explicit SyncPanel(GoogleSignIn &signIn, QWidget *parent = nullptr);

private:
    void connectWithGoogle();
    void confirmRemove(const QString &deviceId);
    void refresh();
    void refreshStatus();
    void refreshDevices();
    void refreshSyncArea();
    QWidget *deviceRow(const PeerDevice &device);
    void tell(const QString &text);

    SyncConnection m_connection;

    QLabel *m_statusHeader;
    QLabel *m_statusIcon;
    QLabel *m_statusWord;
    QLabel *m_address;
    QLabel *m_error;
    BusyButton *m_connectingRing;
    QLabel *m_noKeyring;
    QLabel *m_libraryMissing;
    BusyButton *m_connect;
    QPushButton *m_disconnect;
    QWidget *m_devicesArea;
    QLabel *m_devicesHeader;
    QLabel *m_noDevices;
    QFrame *m_deviceList;
    QVBoxLayout *m_deviceRows;
    QLabel *m_syncingLabel;
    QProgressBar *m_progress;
    QLabel *m_partial;
    BusyButton *m_sync;
    // Takes the green mark off devices whose last sync has grown old.
    QTimer m_ageTimer;
};
