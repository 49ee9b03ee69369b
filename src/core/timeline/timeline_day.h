#pragma once

#include "core/journal/memo.h"

#include <QList>

// The day's memos as the timeline draws them, each list in the incoming order.
struct TimelineDay {
    QList<Memo> allDayEvents;
    QList<Memo> timedEvents;
    QList<Memo> memos;  // everything that is not an event, markdown documents included

    // Events are taken only when `showCalendarEvents` is set.
    static TimelineDay split(const QList<Memo> &dayMemos, bool showCalendarEvents);
    // An event whose start and end both fall at 00:00.
    static bool isAllDay(const Memo &memo);
};
