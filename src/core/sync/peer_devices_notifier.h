#pragma once

#include "core/tailnet/peer_device.h"

#include <QList>

#include <QObject>

// The stored peer list as last published, as a change-notifying value; lives on the
// user-interface thread.
class PeerDevicesNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QList<PeerDevice> &value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(const QList<PeerDevice> &value);

Q_SIGNALS:
    void changed();

private:
    QList<PeerDevice> m_value;
};
