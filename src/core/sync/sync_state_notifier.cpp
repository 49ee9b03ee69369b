/*
 * Stores a changed state before announcing it, so slots read the new value.
 */
#include "core/sync/sync_state_notifier.h"

void SyncStateNotifier::setValue(SyncState value) {
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}
