/*
 * Turns a memo's timestamps into minutes of the day, leaving the column fields at their defaults
 * for the overlap layout to fill.
 */
#include "core/timeline/event_layout.h"

namespace {

constexpr int kDefaultDurationMinutes = 60;

// Seconds are dropped: 09:05:59 gives 545.
int minuteOfDay(const DateTime &time) {
    const QTime t = time.time();
    return t.hour() * 60 + t.minute();
}

}  // namespace

EventLayout EventLayout::fromMemo(const Memo &memo) {
    EventLayout layout;
    layout.memo = memo;
    layout.startMinute = minuteOfDay(memo.timestamp);
    layout.endMinute = memo.eventEndTime ? minuteOfDay(*memo.eventEndTime)
                                         : layout.startMinute + kDefaultDurationMinutes;
    return layout;
}
