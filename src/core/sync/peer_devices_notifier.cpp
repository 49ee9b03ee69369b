/*
 * Stores a differing list before emitting changed(), so slots read the new value.
 */
#include "core/sync/peer_devices_notifier.h"

void PeerDevicesNotifier::setValue(const QList<PeerDevice> &value) {
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}
