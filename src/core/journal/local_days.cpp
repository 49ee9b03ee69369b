#include "core/journal/local_days.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr qint64 kMicrosPerDay = 86'400'000'000;
constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kJulianDayOfEpoch = 2'440'588;  // 1970-01-01
constexpr qint64 kMaxSpanMicros = 14 * kMicrosPerDay;

qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QDate dayOfMicros(qint64 micros) {
    return QDate::fromJulianDay(kJulianDayOfEpoch + floorDiv(micros, kMicrosPerDay));
}

}  // namespace

LocalDays::LocalDays() : m_zone(QTimeZone::systemTimeZone()) {}

QDate LocalDays::dayOf(const DateTime &time) {
    if (!time.isValid()) {
        return {};
    }
    const qint64 micros = time.microsSinceEpoch();
    if (time.isUtc()) {
        return dayOfMicros(micros);
    }
    size_t span = spanAt(micros);
    if (span == kNone) {
        span = learnSpanAt(time);
    }
    if (span == kNone) {
        return time.date();
    }
    m_last = span;
    return dayOfMicros(micros + m_spans[span].offsetMicros);
}

size_t LocalDays::spanAt(qint64 micros) const {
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

size_t LocalDays::learnSpanAt(const DateTime &time) {
    if (!m_zone.isValid()) {
        return kNone;
    }
    const QDateTime local = time.toQDateTime();
    const QDateTime utc = local.toUTC();
    const qint64 offset = qint64(local.offsetFromUtc()) * kMicrosPerSecond;
    if (qint64(m_zone.offsetFromUtc(utc)) * kMicrosPerSecond != offset) {
        return kNone;
    }
    // The zone's transitions bound the span, and so does a fortnight around `time`: past
    // its table the zone may know no transitions although the C library goes on
    // applying daylight saving by rule. Both ends are checked against the C library.
    const qint64 micros = time.microsSinceEpoch();
    Span span{micros - kMaxSpanMicros / 2, micros + kMaxSpanMicros / 2, offset};
    // A transition at exactly this instant starts the span, so "before" is asked of the
    // next millisecond.
    const QTimeZone::OffsetData previous = m_zone.previousTransition(utc.addMSecs(1));
    if (previous.atUtc.isValid()) {
        span.from = std::max(span.from, previous.atUtc.toMSecsSinceEpoch() * 1000);
    }
    const QTimeZone::OffsetData next = m_zone.nextTransition(utc);
    if (next.atUtc.isValid()) {
        span.to = std::min(span.to, next.atUtc.toMSecsSinceEpoch() * 1000);
    }
    // Cut to the gap between the spans learnt so far, which `time` lies in.
    const auto at = std::upper_bound(m_spans.begin(), m_spans.end(), micros,
                                     [](qint64 m, const Span &s) { return m < s.from; });
    if (at != m_spans.begin()) {
        span.from = std::max(span.from, std::prev(at)->to);
    }
    if (at != m_spans.end()) {
        span.to = std::min(span.to, at->from);
    }
    const auto libraryOffset = [](qint64 instant) {
        return qint64(
                   DateTime::fromMicrosSinceEpoch(instant, false).toQDateTime().offsetFromUtc()) *
               kMicrosPerSecond;
    };
    if (!(span.from <= micros && micros < span.to) ||
        dayOfMicros(micros + offset) != local.date() || libraryOffset(span.from) != offset ||
        libraryOffset(span.to - 1) != offset) {
        return kNone;
    }
    const size_t index = static_cast<size_t>(at - m_spans.cbegin());
    m_spans.insert(at, span);
    return index;
}
