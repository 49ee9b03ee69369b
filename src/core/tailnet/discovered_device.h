#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// A node of the user's tailnet as the device registry lists it.
struct DiscoveredDevice {
    QString nodeId;
    QString name;
    QString address;  // the first IPv4 address, else the first address
    bool online = false;
    QString lastSeen;

    // The devices of a "/devices" answer, one per name: a later device replaces the kept
    // one when it is online and the kept one is not, or when both have the same online
    // flag and its "lastSeen" is greater as text. Devices without an address are left
    // out; the rest keep the order in which their names first appeared.
    static QList<DiscoveredDevice> fromDevicesResponse(const QJsonObject &response);

    bool operator==(const DiscoveredDevice &) const = default;
};
