/*
 * Stores the peer list as one JSON array under a single settings key. Adding, removing and
 * updating a peer all read the whole list with getPeerDevices(), edit that copy and write it back
 * with setPeerDevices(), so an edit based on an older copy would undo a newer one. The device id
 * and name are created on first read, and migratePeerIp() moves the older single address into the
 * list.
 */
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

PeerDirectory::PeerDirectory(SettingsBox &box) : m_box(box) {}

QList<PeerDevice> PeerDirectory::getPeerDevices() const {
    const QString text = m_box.text(kSyncPeerDevices, QString());
    QList<PeerDevice> devices;
    if (text.isEmpty()) {
        return devices;
    }
    // Text that does not parse as a JSON array gives an empty list, not an error.
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &v : array) {
        devices.append(PeerDevice::fromJson(v.toObject()));
    }
    return devices;
}

QFuture<void> PeerDirectory::setPeerDevices(const QList<PeerDevice> &devices) {
    const QByteArray json = QJsonDocument(toJsonArray(devices)).toJson(QJsonDocument::Compact);
    return m_box.box().put(kSyncPeerDevices, QString::fromUtf8(json));
}

QFuture<void> PeerDirectory::addPeerDevice(const PeerDevice &device) {
    QList<PeerDevice> devices = getPeerDevices();
    // Dropping the old entry first keeps ids unique; a peer added again moves to the end and takes
    // the new entry's lastSyncTime.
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
    // An unknown id changes nothing, but the list is still written.
    return setPeerDevices(devices);
}

QFuture<void> PeerDirectory::migratePeerIp() {
    const QString address = m_box.text(kSyncPeerIp, QString());
    if (address.isEmpty()) {
        return QtFuture::makeReadyFuture();
    }
    // The old address becomes a peer only when the list is empty; otherwise it is just dropped.
    if (getPeerDevices().isEmpty()) {
        PeerDevice legacy;
        // An address a.b.c.d gives the id "legacy_a_b_c_d".
        legacy.deviceId = QStringLiteral("legacy_") + QString(address).replace(u'.', u'_');
        legacy.deviceName = QStringLiteral("Device (") + address + u')';
        legacy.tailscaleIp = address;
        addPeerDevice(legacy);
    }
    // With the key gone, the next call returns at the empty check above, so the migration happens
    // once.
    return m_box.box().remove(kSyncPeerIp);
}

bool PeerDirectory::hasOnlyUnsyncedPeers() const {
    if (getLastSyncTime()) {
        return false;
    }
    const QList<PeerDevice> peers = getPeerDevices();
    // none_of is true for an empty list, hence the separate test that peers exist.
    return !peers.isEmpty() && std::none_of(peers.begin(), peers.end(), [](const PeerDevice &p) {
        return p.lastSyncTime.has_value();
    });
}

QString PeerDirectory::getDeviceId() {
    if (auto id = m_box.text(kDeviceId)) {
        return *id;
    }
    const QString id = Memo::newId();
    m_box.box().put(kDeviceId, id);
    return id;
}

QString PeerDirectory::getDeviceName() {
    if (auto name = m_box.text(kDeviceName)) {
        return *name;
    }
    m_box.box().put(kDeviceName, kDefaultDeviceName);
    return kDefaultDeviceName;
}

std::optional<QString> PeerDirectory::getLastSyncTime() const {
    return m_box.text(kLastSyncTime);
}
QFuture<void> PeerDirectory::setLastSyncTime(const QString &time) {
    return m_box.box().put(kLastSyncTime, time);
}
