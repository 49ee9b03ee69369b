#pragma once

#include "core/tailnet/peer_device.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class SettingsBox;

// The peers this installation syncs with, its own identity and the time of the last
// completed sync, kept in the settings box. Reads come from memory; writes show in the
// next read at once and their futures finish once they are on disk. Read-modify-write
// calls on the list are not guarded: callers must not run two at once.
class PeerDirectory {
public:
    // Settings keys.
    static inline const QString kDeviceId = QStringLiteral("deviceId");
    static inline const QString kDeviceName = QStringLiteral("deviceName");
    static inline const QString kSyncPeerDevices = QStringLiteral("syncPeerDevices");
    static inline const QString kLastSyncTime = QStringLiteral("lastSyncTime");
    // The single peer address of older installations; replaced by the list.
    static inline const QString kSyncPeerIp = QStringLiteral("syncPeerIp");

    // Over the journal's settings box, which must outlive it.
    explicit PeerDirectory(SettingsBox &box);
    PeerDirectory(const PeerDirectory &) = delete;
    PeerDirectory &operator=(const PeerDirectory &) = delete;

    QList<PeerDevice> getPeerDevices() const;
    QFuture<void> setPeerDevices(const QList<PeerDevice> &devices);
    QFuture<void> addPeerDevice(const PeerDevice &device);
    QFuture<void> removePeerDevice(const QString &deviceId);
    QFuture<void> updatePeerDeviceLastSync(const QString &deviceId, const QString &time);
    QFuture<void> migratePeerIp();
    // True when peers are known but neither this installation nor any of them has ever
    // completed a sync with the other.
    bool hasOnlyUnsyncedPeers() const;

    // Device identity, made and stored (without awaiting the write) on first read.
    QString getDeviceId();
    QString getDeviceName();

    std::optional<QString> getLastSyncTime() const;
    QFuture<void> setLastSyncTime(const QString &time);

private:
    SettingsBox &m_box;
};
