#pragma once

#include <QTimeZone>
#include <QtGlobal>

#include <optional>
#include <vector>

// The offset of local time from UTC at an instant, as the C library applies it to
// DateTime's local values, without asking the C library once per value: the offset is
// looked up once for each stretch of time between two transitions of the system time zone
// (at most a fortnight) and reused for every instant that falls in it. Where the time zone
// database and the C library disagree there is no answer, and the caller goes the slow way.
// Not safe for concurrent use.
class LocalOffsets {
public:
    LocalOffsets();

    // Local time at `micros` since the epoch is UTC + the result, in microseconds.
    std::optional<qint64> offsetMicrosAt(qint64 micros);
    // The offset of the one instant whose local wall clock reads `wallMicros` since
    // 1970-01-01T00:00, when the offset stays the same for two days either side of it;
    // nothing near a change of offset, where a wall clock time may be skipped or repeated.
    std::optional<qint64> offsetMicrosAtWall(qint64 wallMicros);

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
    // Looks up the span around `micros` and keeps it when both sources agree.
    size_t learnSpanAt(qint64 micros);
    // Whether every instant within `margin` of `micros` has `offset`, as spans that join
    // up show, learning the spans that are missing.
    bool steadyAround(qint64 micros, qint64 margin, qint64 offset);

    QTimeZone m_zone;
    std::vector<Span> m_spans;  // in time order, never overlapping
    size_t m_last = kNone;      // the span of the previous value: values come in runs
};
