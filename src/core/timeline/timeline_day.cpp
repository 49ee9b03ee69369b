/*
 * Sorts a day's memos into three lists in one pass; with calendar events switched off, events land
 * in none of them.
 */
#include "core/timeline/timeline_day.h"

namespace {

bool atMidnight(const DateTime &time) {
    const QTime t = time.time();
    return t.hour() == 0 && t.minute() == 0;
}

}  // namespace

// An event without an end time counts as timed, even at 00:00. Seconds are ignored, so 00:00:30
// still passes as midnight.
bool TimelineDay::isAllDay(const Memo &memo) {
    return memo.isEvent() && atMidnight(memo.timestamp) && memo.eventEndTime &&
           atMidnight(*memo.eventEndTime);
}

TimelineDay TimelineDay::split(const QList<Memo> &dayMemos, bool showCalendarEvents) {
    TimelineDay day;
    for (const Memo &memo : dayMemos) {
        if (!memo.isEvent()) {
            day.memos.append(memo);
        } else if (showCalendarEvents) {
            (isAllDay(memo) ? day.allDayEvents : day.timedEvents).append(memo);
        }
    }
    return day;
}
