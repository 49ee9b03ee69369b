#pragma once

#include "core/sync/sync_state.h"

#include <QObject>

// The sync state as a change-notifying value; lives on the user-interface thread.
class SyncStateNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    SyncState value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(SyncState value);

Q_SIGNALS:
    void changed();

private:
    SyncState m_value = SyncState::idle;
};
