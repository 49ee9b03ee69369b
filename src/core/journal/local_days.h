#pragma once

#include "core/common/date_time.h"
#include "core/common/local_offsets.h"

#include <QDate>

// The calendar day of date-times, as DateTime::date() gives it, with the local offset
// from LocalOffsets rather than from the C library once per value; where LocalOffsets has
// no answer, the value goes the slow way, so the answer is always DateTime::date()'s. Not
// safe for concurrent use.
class LocalDays {
public:
    QDate dayOf(const DateTime &time);

private:
    LocalOffsets m_offsets;
};
