#pragma once

#include "core/sync/sync_state.h"

#include <optional>

#include <QObject>

// The running exchange's counts (none between exchanges) as a change-notifying value;
// lives on the user-interface thread.
class SyncProgressNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<SyncProgress> &value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(const std::optional<SyncProgress> &value);

Q_SIGNALS:
    void changed();

private:
    std::optional<SyncProgress> m_value = std::nullopt;
};
