/*
 * Stores the new count before announcing it, so a slot that reads value() sees the updated number.
 */
#include "core/sync/sync_completion_counter.h"

void SyncCompletionCounter::setValue(int value) {
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}

void SyncCompletionCounter::addCompleted(bool incoming) {
    setValue(m_value + 1);
    if (incoming) {
        Q_EMIT incomingCompleted();
    }
}
