#pragma once

#include "core/tailnet/tailscale_status.h"

#include <QObject>

// The tailnet status as a change-notifying value; lives on the user-interface thread.
class TailscaleStatusNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    TailscaleStatus value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(TailscaleStatus value);

Q_SIGNALS:
    void changed(TailscaleStatus value);

private:
    TailscaleStatus m_value = TailscaleStatus::disconnected;
};
