/*
 * Stores the new status before signalling, so slots calling value() see it.
 */
#include "core/tailnet/tailscale_status_notifier.h"

void TailscaleStatusNotifier::setValue(TailscaleStatus value) {
    if (value != m_value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}
