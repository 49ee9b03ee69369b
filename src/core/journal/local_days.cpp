/*
 * Finds a calendar day by adding the local offset to the instant and counting whole days with
 * integer arithmetic.
 */
#include "core/journal/local_days.h"

namespace {

constexpr qint64 kMicrosPerDay = 86'400'000'000;
constexpr qint64 kJulianDayOfEpoch = 2'440'588;  // 1970-01-01

// Plain division rounds toward zero, which would put the last microsecond of 1969 on 1970-01-01;
// here -1 over a day gives -1, hence 1969-12-31.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QDate dayOfMicros(qint64 micros) {
    return QDate::fromJulianDay(kJulianDayOfEpoch + floorDiv(micros, kMicrosPerDay));
}

}  // namespace

QDate LocalDays::dayOf(const DateTime &time) {
    if (!time.isValid()) {
        return {};
    }
    const qint64 micros = time.microsSinceEpoch();
    if (time.isUtc()) {
        return dayOfMicros(micros);
    }
    const std::optional<qint64> offset = m_offsets.offsetMicrosAt(micros);
    if (!offset) {
        return time.date();
    }
    return dayOfMicros(micros + *offset);
}
