#pragma once

#include "core/common/date_time.h"

// The current local date-time, for code whose behaviour turns on the calendar day.
// Tests register one that stands on a chosen day.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};
