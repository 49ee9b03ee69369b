/*
 * Stores the list before emitting changed(), so a slot that reads value() sees the new one.
 */
#include "core/tailnet/peer_devices_notifier.h"

#include "core/tailnet/peer_device.h"

PeerDevicesNotifier::PeerDevicesNotifier(QObject *parent) : QObject(parent) {}

PeerDevicesNotifier::~PeerDevicesNotifier() = default;

void PeerDevicesNotifier::setValue(const QList<PeerDevice> &value) {
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}
