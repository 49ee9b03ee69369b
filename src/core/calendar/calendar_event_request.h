#pragma once

#include "core/common/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// One event to insert into the primary calendar. Times are local wall-clock times.
struct CalendarEventRequest {
    QString summary;
    DateTime start;
    DateTime end;  // for an all-day event, a time on its last day
    std::optional<QString> description;
    std::optional<QString> location;
    bool allDay = false;
    QString timeZone;                           // IANA name, sent with timed events
    std::optional<QList<int>> reminderMinutes;  // none or empty: the calendar's defaults
    std::optional<QString> recurrenceRule;
};
