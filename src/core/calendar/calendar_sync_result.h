#pragma once

// What one calendar import did to the memo store.
struct CalendarSyncResult {
    int added = 0;    // memos created for new events
    int updated = 0;  // memos refreshed from changed events
    int removed = 0;  // memos deleted because their event is gone

    bool operator==(const CalendarSyncResult &) const = default;
};
