/*
 * Stores a progress value before signalling, so slots read the new one.
 */
#include "core/sync/sync_progress_notifier.h"

void SyncProgressNotifier::setValue(const std::optional<SyncProgress> &value) {
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}
