#pragma once

#include "core/journal/memo.h"

// The place of one timed event on the day's timeline. Minutes count from the start of
// the day (hour × 60 + minute); only the time of day of either end counts, so an event
// that runs past midnight has an end minute below its start minute.
struct EventLayout {
    Memo memo;
    int startMinute = 0;
    int endMinute = 0;    // the start + 60 when the event has no end time
    int column = 0;       // zero-based, within its overlap group
    int columnCount = 1;  // columns used by its overlap group

    static EventLayout fromMemo(const Memo &memo);
};
