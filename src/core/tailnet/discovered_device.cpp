/*
 * Turns the registry's JSON answer into a list without duplicate names. Each entry gets its
 * address from pickAddress(), is skipped if that is empty, and is then appended or, when
 * replaces() agrees, put in the slot of the device with the same name. Missing or mistyped fields
 * read as empty text or false, so they raise no error.
 */
#include "core/tailnet/discovered_device.h"

#include <QJsonArray>

namespace {

QString pickAddress(const QJsonArray &addresses) {
    for (const QJsonValue &a : addresses) {
        if (!a.toString().contains(u':')) {
            return a.toString();
        }
    }
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

bool replaces(const DiscoveredDevice &later, const DiscoveredDevice &kept) {
    if (later.online != kept.online) {
        return later.online;
    }
    // Empty text sorts first, and on a tie the earlier device stays.
    return later.lastSeen > kept.lastSeen;
}

}  // namespace

QList<DiscoveredDevice> DiscoveredDevice::fromDevicesResponse(const QJsonObject &response) {
    QList<DiscoveredDevice> kept;
    for (const QJsonValue &v : response.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject o = v.toObject();
        DiscoveredDevice d;
        d.nodeId = o.value(QStringLiteral("nodeId")).toString();
        d.name = o.value(QStringLiteral("name")).toString();
        d.address = pickAddress(o.value(QStringLiteral("ipAddresses")).toArray());
        d.online = o.value(QStringLiteral("online")).toBool(false);
        d.lastSeen = o.value(QStringLiteral("lastSeen")).toString();
        if (d.address.isEmpty()) {
            continue;
        }
        // Devices without a name share the empty name, so one of them is kept.
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&](const DiscoveredDevice &k) { return k.name == d.name; });
        if (same == kept.end()) {
            kept.append(d);
        } else if (replaces(d, *same)) {
            *same = d;
        }
    }
    return kept;
}
