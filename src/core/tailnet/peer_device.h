#pragma once

#include "core/common/value_notifier.h"

#include <QList>

#include <QJsonObject>
#include <QString>

#include <optional>

// A known peer installation, as stored in the settings and sent to peers.
struct PeerDevice {
    QString deviceId;
    QString deviceName;
    QString tailscaleIp;
    std::optional<QString> lastSyncTime;  // left out of the JSON when never synced

    QJsonObject toJson() const;
    static PeerDevice fromJson(const QJsonObject &json);

    bool operator==(const PeerDevice &) const = default;
};

// The stored peer list as last published.
using PeerDevicesNotifier = ValueNotifier<QList<PeerDevice>>;
