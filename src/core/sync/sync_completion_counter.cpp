#include "core/sync/sync_completion_counter.h"

void SyncCompletionCounter::setValue(int value) {
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}
