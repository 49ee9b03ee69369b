#include "core/tailnet/peer_directory.h"

#include "core/box/box.h"
#include "core/journal/memo.h"
#include "core/settings/settings_box.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString kDefaultDeviceName = QStringLiteral("Tarno Device");

QJsonArray toJsonArray(const QList<PeerDevice> &devices) {
    QJsonArray array;
    for (const PeerDevice &d : devices) {
        array.append(d.toJson());
    }
    return array;
}

}  // namespace

QList<PeerDevice> PeerDirectory::getPeerDevices() {
    const QString text = SettingsBox::text(kSyncPeerDevices, QString());
    QList<PeerDevice> devices;
    if (text.isEmpty()) {
        return devices;
    }
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &v : array) {
        devices.append(PeerDevice::fromJson(v.toObject()));
    }
    return devices;
}

QFuture<void> PeerDirectory::setPeerDevices(const QList<PeerDevice> &devices) {
    const QByteArray json = QJsonDocument(toJsonArray(devices)).toJson(QJsonDocument::Compact);
    return SettingsBox::box().put(kSyncPeerDevices, QString::fromUtf8(json));
}

QFuture<void> PeerDirectory::addPeerDevice(const PeerDevice &device) {
    QList<PeerDevice> devices = getPeerDevices();
    devices.removeIf([&](const PeerDevice &d) { return d.deviceId == device.deviceId; });
    devices.append(device);
    return setPeerDevices(devices);
}

QFuture<void> PeerDirectory::removePeerDevice(const QString &deviceId) {
    QList<PeerDevice> devices = getPeerDevices();
    devices.removeIf([&](const PeerDevice &d) { return d.deviceId == deviceId; });
    return setPeerDevices(devices);
}

QFuture<void> PeerDirectory::updatePeerDeviceLastSync(const QString &deviceId,
                                                      const QString &time) {
    QList<PeerDevice> devices = getPeerDevices();
    for (PeerDevice &d : devices) {
        if (d.deviceId == deviceId) {
            d.lastSyncTime = time;
            break;
        }
    }
    return setPeerDevices(devices);
}

QFuture<void> PeerDirectory::migratePeerIp() {
    const QString address = SettingsBox::text(kSyncPeerIp, QString());
    if (address.isEmpty()) {
        return QtFuture::makeReadyFuture();
    }
    if (getPeerDevices().isEmpty()) {
        PeerDevice legacy;
        legacy.deviceId = QStringLiteral("legacy_") + QString(address).replace(u'.', u'_');
        legacy.deviceName = QStringLiteral("Device (") + address + u')';
        legacy.tailscaleIp = address;
        addPeerDevice(legacy);
    }
    return SettingsBox::box().remove(kSyncPeerIp);
}

bool PeerDirectory::hasOnlyUnsyncedPeers() {
    if (getLastSyncTime()) {
        return false;
    }
    const QList<PeerDevice> peers = getPeerDevices();
    return !peers.isEmpty() && std::none_of(peers.begin(), peers.end(), [](const PeerDevice &p) {
        return p.lastSyncTime.has_value();
    });
}

QString PeerDirectory::getDeviceId() {
    if (auto id = SettingsBox::text(kDeviceId)) {
        return *id;
    }
    const QString id = Memo::newId();
    SettingsBox::box().put(kDeviceId, id);
    return id;
}

QString PeerDirectory::getDeviceName() {
    if (auto name = SettingsBox::text(kDeviceName)) {
        return *name;
    }
    SettingsBox::box().put(kDeviceName, kDefaultDeviceName);
    return kDefaultDeviceName;
}

std::optional<QString> PeerDirectory::getLastSyncTime() {
    return SettingsBox::text(kLastSyncTime);
}
QFuture<void> PeerDirectory::setLastSyncTime(const QString &time) {
    return SettingsBox::box().put(kLastSyncTime, time);
}
