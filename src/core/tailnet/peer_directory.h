#pragma once

#include "core/tailnet/peer_device.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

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

    static QList<PeerDevice> getPeerDevices();
    static QFuture<void> setPeerDevices(const QList<PeerDevice> &devices);
    static QFuture<void> addPeerDevice(const PeerDevice &device);
    static QFuture<void> removePeerDevice(const QString &deviceId);
    static QFuture<void> updatePeerDeviceLastSync(const QString &deviceId, const QString &time);
    static QFuture<void> migratePeerIp();
    // True when peers are known but neither this installation nor any of them has ever
    // completed a sync with the other.
    static bool hasOnlyUnsyncedPeers();

    // Device identity, made and stored (without awaiting the write) on first read.
    static QString getDeviceId();
    static QString getDeviceName();

    static std::optional<QString> getLastSyncTime();
    static QFuture<void> setLastSyncTime(const QString &time);
};
