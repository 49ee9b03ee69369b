#pragma once

#include "core/platform/clock.h"

// A clock standing at a chosen local time.
class FixedClock : public Clock {
public:
    explicit FixedClock(DateTime at = {}) : at(at) {}
    DateTime now() const override { return at; }
    DateTime at;
};
