#pragma once

#include "core/common/value_notifier.h"

#include <optional>

// State of the last or running sync pass.
enum class SyncState { idle, syncing, error };

// Counts of the running exchange. The file counts stay 0: the progress shown is
// (sent + received + transferred files) / total.
struct SyncProgress {
    int totalMemos = 0;
    int sentMemos = 0;
    int receivedMemos = 0;
    int totalFiles = 0;
    int transferredFiles = 0;
    // The device of the exchange under way, and its place in the pass (1-based); none
    // while a peer syncs with this device.
    QString peerName;
    int peer = 0;
    int peers = 0;

    bool operator==(const SyncProgress &) const = default;
};

using SyncStateNotifier = ValueNotifier<SyncState>;
using SyncProgressNotifier = ValueNotifier<std::optional<SyncProgress>>;
