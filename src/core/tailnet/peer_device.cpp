/*
 * Converts a peer to and from a JSON object, with the same keys both ways so that a written peer
 * reads back equal.
 */
#include "core/tailnet/peer_device.h"

QJsonObject PeerDevice::toJson() const {
    QJsonObject o{
        {QStringLiteral("deviceId"), deviceId},
        {QStringLiteral("deviceName"), deviceName},
        {QStringLiteral("tailscaleIp"), tailscaleIp},
    };
    if (lastSyncTime) {
        o.insert(QStringLiteral("lastSyncTime"), *lastSyncTime);
    }
    return o;
}

PeerDevice PeerDevice::fromJson(const QJsonObject &json) {
    PeerDevice d;
    d.deviceId = json.value(QStringLiteral("deviceId")).toString();
    d.deviceName = json.value(QStringLiteral("deviceName")).toString();
    d.tailscaleIp = json.value(QStringLiteral("tailscaleIp")).toString();
    // A missing or non-text value leaves the field unset; toString() alone would turn it into a
    // present but empty time.
    if (const auto v = json.value(QStringLiteral("lastSyncTime")); v.isString()) {
        d.lastSyncTime = v.toString();
    }
    return d;
}
