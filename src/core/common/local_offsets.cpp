#include "core/common/local_offsets.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr qint64 kMicrosPerMilli = 1'000;
constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMSecsPerDay = 86'400'000;
constexpr qint64 kMaxSpanMicros = 14 * kMSecsPerDay * kMicrosPerMilli;

qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QDateTime libraryLocal(qint64 micros) {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(micros, kMicrosPerMilli), Qt::LocalTime);
}

qint64 libraryOffsetMicros(qint64 micros) {
    return qint64(libraryLocal(micros).offsetFromUtc()) * kMicrosPerSecond;
}

}  // namespace

LocalOffsets::LocalOffsets() : m_zone(QTimeZone::systemTimeZone()) {}

std::optional<qint64> LocalOffsets::offsetMicrosAt(qint64 micros) {
    size_t span = spanAt(micros);
    if (span == kNone) {
        span = learnSpanAt(micros);
    }
    if (span == kNone) {
        return std::nullopt;
    }
    m_last = span;
    return m_spans[span].offsetMicros;
}

std::optional<qint64> LocalOffsets::offsetMicrosAtWall(qint64 wallMicros) {
    // Offsets differ by about a day at most, so two days either side with one offset
    // leave no other instant that shows the same wall clock.
    constexpr qint64 kMargin = 2 * kMSecsPerDay * kMicrosPerMilli;
    std::optional<qint64> offset = offsetMicrosAt(wallMicros);
    for (int tries = 0; offset && tries < 2; ++tries) {
        const qint64 utc = wallMicros - *offset;
        const std::optional<qint64> actual = offsetMicrosAt(utc);
        if (actual == offset) {
            return steadyAround(utc, kMargin, *offset) ? offset : std::nullopt;
        }
        offset = actual;
    }
    return std::nullopt;
}

bool LocalOffsets::steadyAround(qint64 micros, qint64 margin, qint64 offset) {
    const auto spanHolding = [this](qint64 instant) {
        const size_t span = spanAt(instant);
        return span != kNone ? span : learnSpanAt(instant);
    };
    for (qint64 from = micros; from > micros - margin;) {
        const size_t span = spanHolding(from - 1);
        if (span == kNone || m_spans[span].offsetMicros != offset) {
            return false;
        }
        from = m_spans[span].from;
    }
    for (qint64 to = micros; to <= micros + margin;) {
        const size_t span = spanHolding(to);
        if (span == kNone || m_spans[span].offsetMicros != offset) {
            return false;
        }
        to = m_spans[span].to;
    }
    return true;
}

size_t LocalOffsets::spanAt(qint64 micros) const {
    if (m_last != kNone && micros >= m_spans[m_last].from && micros < m_spans[m_last].to) {
        return m_last;
    }
    const auto after = std::upper_bound(m_spans.begin(), m_spans.end(), micros,
                                        [](qint64 m, const Span &s) { return m < s.from; });
    if (after == m_spans.begin() || micros >= std::prev(after)->to) {
        return kNone;
    }
    return static_cast<size_t>(std::prev(after) - m_spans.begin());
}

size_t LocalOffsets::learnSpanAt(qint64 micros) {
    if (!m_zone.isValid()) {
        return kNone;
    }
    const QDateTime local = libraryLocal(micros);
    const QDateTime utc = local.toUTC();
    const qint64 offset = qint64(local.offsetFromUtc()) * kMicrosPerSecond;
    if (qint64(m_zone.offsetFromUtc(utc)) * kMicrosPerSecond != offset) {
        return kNone;
    }
    // The zone's transitions bound the span, and so does a fortnight around `micros`: past
    // its table the zone may know no transitions although the C library goes on
    // applying daylight saving by rule. Both ends are checked against the C library.
    Span span{micros - kMaxSpanMicros / 2, micros + kMaxSpanMicros / 2, offset};
    // A transition at exactly this instant starts the span, so "before" is asked of the
    // next millisecond.
    const QTimeZone::OffsetData previous = m_zone.previousTransition(utc.addMSecs(1));
    if (previous.atUtc.isValid()) {
        span.from = std::max(span.from, previous.atUtc.toMSecsSinceEpoch() * kMicrosPerMilli);
    }
    const QTimeZone::OffsetData next = m_zone.nextTransition(utc);
    if (next.atUtc.isValid()) {
        span.to = std::min(span.to, next.atUtc.toMSecsSinceEpoch() * kMicrosPerMilli);
    }
    // Cut to the gap between the spans learnt so far, which `micros` lies in.
    const auto at = std::upper_bound(m_spans.begin(), m_spans.end(), micros,
                                     [](qint64 m, const Span &s) { return m < s.from; });
    if (at != m_spans.begin()) {
        span.from = std::max(span.from, std::prev(at)->to);
    }
    if (at != m_spans.end()) {
        span.to = std::min(span.to, at->from);
    }
    // The local wall clock must be UTC + offset, not only the offset the C library reports.
    const qint64 msecs = floorDiv(micros, kMicrosPerMilli);
    const qint64 wallMSecs =
        (local.date().toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kMSecsPerDay +
        local.time().msecsSinceStartOfDay();
    if (!(span.from <= micros && micros < span.to) ||
        wallMSecs != msecs + offset / kMicrosPerMilli || libraryOffsetMicros(span.from) != offset ||
        libraryOffsetMicros(span.to - 1) != offset) {
        return kNone;
    }
    const size_t index = static_cast<size_t>(at - m_spans.cbegin());
    m_spans.insert(at, span);
    return index;
}
