#pragma once

#include "core/common/date_time.h"

#include <QDate>
#include <QTimeZone>

#include <vector>

// The calendar day of date-times, as DateTime::date() gives it, without asking the C
// library for the time zone once per value: the local offset is looked up once for each
// stretch of time between two transitions of the system time zone (at most a fortnight)
// and reused for every value that falls in it. Where the time zone database and the C library
// disagree, the value goes the slow way, so the answer is always DateTime::date()'s. Not safe for
// concurrent use.
class LocalDays {
public:
    LocalDays();

    QDate dayOf(const DateTime &time);

private:
    // [from, to) in microseconds since the epoch, where local time is UTC + offset.
    struct Span {
        qint64 from = 0;
        qint64 to = 0;
        qint64 offsetMicros = 0;
    };

    static constexpr size_t kNone = size_t(-1);

    // The index of the span holding `micros`, or kNone.
    size_t spanAt(qint64 micros) const;
    // Looks up the span around `time` (local) and keeps it when both sources agree.
    size_t learnSpanAt(const DateTime &time);

    QTimeZone m_zone;
    std::vector<Span> m_spans;  // in time order, never overlapping
    size_t m_last = kNone;      // the span of the previous value: memos come in runs
};
