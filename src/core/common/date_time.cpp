#include "core/common/date_time.h"

#include "core/common/local_offsets.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Times beyond this many milliseconds from the epoch either way are refused where they
// are read: the box stores milliseconds as a double, exact only up to 2^53.
constexpr qint64 kMaxMSecsSinceEpoch = 8'640'000'000'000'000;

bool inRange(qint64 msecs) {
    return msecs >= -kMaxMSecsSinceEpoch && msecs <= kMaxMSecsSinceEpoch;
}

constexpr qint64 kMicrosPerMilli = 1'000;
constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400'000'000;
constexpr qint64 kJulianDayOfEpoch = 2'440'588;  // 1970-01-01
// The days whose local midnight is read with LocalOffsets: from 1970 to 2037 QDateTime
// asks the C library for local times; beyond, it reads them in a stand-in year, which near a
// change of offset need not agree with the C library's offsets of instants.
constexpr qint64 kFirstSpanDay = 3;      // 1970-01-04
constexpr qint64 kLastSpanDay = 24'835;  // 2037-12-28

// The local offsets for this thread's values, learnt afresh when TZ changes. The program
// names its zone in TZ once at start (LocalTimeZone), so the C library does not follow
// other changes of the system zone either.
LocalOffsets &threadLocalOffsets() {
    struct Cache {
        std::optional<LocalOffsets> offsets;
        std::optional<std::string> tz;
    };
    thread_local Cache cache;
    const char *tz = std::getenv("TZ");
    if (!cache.offsets || cache.tz.has_value() != (tz != nullptr) ||
        (tz != nullptr && *cache.tz != tz)) {
        cache.offsets.emplace();
        cache.tz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    }
    return *cache.offsets;
}

// Writes `value` as `width` digits, zero-padded, and returns the end.
char16_t *putDigits(char16_t *at, qint64 value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return at + width;
}

struct CivilDate {
    qint64 year = 0;  // ISO-8601: 0 is 1 BC
    qint64 month = 0;
    qint64 day = 0;
};

// The proleptic Gregorian date `days` after 1970-01-01, counted in 400-year eras that
// start on 0000-03-01.
CivilDate civilDate(qint64 days) {
    const qint64 z = days + 719'468;
    const qint64 era = floorDiv(z, 146'097);
    const qint64 dayOfEra = z - era * 146'097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month,
            dayOfYear - (153 * mp + 2) / 5 + 1};
}

// "yyyy-MM-ddTHH:mm:ss.mmm[uuu][Z]" of `micros` into the day, with the year signed below 0 and at
// least four digits.
QString isoText(const CivilDate &date, qint64 micros, bool utc) {
    const qint64 year = date.year;
    char16_t buffer[48];
    char16_t *at = buffer;
    if (year < 0) {
        *at++ = u'-';
    }
    const qint64 absYear = year < 0 ? -year : year;
    int yearDigits = 4;
    for (qint64 v = absYear / 10000; v > 0; v /= 10) {
        ++yearDigits;
    }
    at = putDigits(at, absYear, yearDigits);
    *at++ = u'-';
    at = putDigits(at, date.month, 2);
    *at++ = u'-';
    at = putDigits(at, date.day, 2);
    *at++ = u'T';
    at = putDigits(at, micros / 3'600'000'000, 2);
    *at++ = u':';
    at = putDigits(at, micros / 60'000'000 % 60, 2);
    *at++ = u':';
    at = putDigits(at, micros / 1'000'000 % 60, 2);
    *at++ = u'.';
    at = putDigits(at, micros / kMicrosPerMilli % 1000, 3);
    if (const qint64 us = micros % kMicrosPerMilli; us != 0) {
        at = putDigits(at, us, 3);
    }
    if (utc) {
        *at++ = u'Z';
    }
    return QString(reinterpret_cast<const QChar *>(buffer), at - buffer);
}

// The parts of an ISO-8601 text; an offset only when the text has a zone ("Z" is 0).
struct IsoFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 fractionMicros = 0;
    std::optional<qint64> offsetSeconds;
};

// The value of the `count` ASCII digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, qsizetype count) {
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form this program and its peers write, "YYYY-MM-DD" optionally followed by
// "THH:MM:SS", a fraction and "Z" or "+HH:MM", read without the regular expression: sync
// reads several times per memo. Anything else is left to anyIsoFields().
std::optional<IsoFields> plainIsoFields(QStringView text) {
    IsoFields f;
    f.year = digitsAt(text, 0, 4);
    f.month = digitsAt(text, 5, 2);
    f.day = digitsAt(text, 8, 2);
    if (f.year < 0 || f.month < 0 || f.day < 0 || text[4] != u'-' || text[7] != u'-') {
        return std::nullopt;
    }
    qsizetype at = 10;
    if (at < text.size() && text[at] == u'T') {
        f.hour = digitsAt(text, 11, 2);
        f.minute = digitsAt(text, 14, 2);
        f.second = digitsAt(text, 17, 2);
        if (f.hour < 0 || f.minute < 0 || f.second < 0 || text[13] != u':' || text[16] != u':') {
            return std::nullopt;
        }
        at = 19;
        if (at < text.size() && text[at] == u'.') {
            ++at;
            qsizetype digits = 0;
            qint64 scale = 100000;
            for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits) {
                f.fractionMicros += (text[at].unicode() - u'0') * scale;
                scale /= 10;
            }
            if (digits < 1 || digits > 9) {
                return std::nullopt;
            }
        }
    }
    if (at == text.size()) {
        return f;
    }
    if (text[at] == u'Z' && at + 1 == text.size()) {
        f.offsetSeconds = 0;
        return f;
    }
    const int hours = digitsAt(text, at + 1, 2);
    const int minutes = digitsAt(text, at + 4, 2);
    if ((text[at] != u'+' && text[at] != u'-') || hours < 0 || minutes < 0 ||
        text[at + 3] != u':' || at + 6 != text.size()) {
        return std::nullopt;
    }
    f.offsetSeconds = (text[at] == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    return f;
}

// Every form DateTime::parseIso() takes.
std::optional<IsoFields> anyIsoFields(QStringView text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d{1,9}))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    const auto m = re.match(text.trimmed().toString());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    IsoFields f;
    f.year = m.captured(1).toInt();
    f.month = m.captured(2).toInt();
    f.day = m.captured(3).toInt();
    f.hour = m.capturedView(4).isEmpty() ? 0 : m.captured(4).toInt();
    f.minute = m.capturedView(5).isEmpty() ? 0 : m.captured(5).toInt();
    f.second = m.capturedView(6).isEmpty() ? 0 : m.captured(6).toInt();
    if (const QString frac = m.captured(7); !frac.isEmpty()) {
        f.fractionMicros = frac.left(6).leftJustified(6, QLatin1Char('0')).toLongLong();
    }
    if (const QString zone = m.captured(8); !zone.isEmpty()) {
        f.offsetSeconds = 0;
        if (zone != u"Z" && zone != u"z") {
            const int sign = zone.startsWith(u'-') ? -1 : 1;
            const QString digits = zone.mid(1).remove(u':');
            f.offsetSeconds =
                sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60);
        }
    }
    return f;
}

}  // namespace

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool isUtc) {
    return {micros, isUtc};
}

DateTime DateTime::fromMSecsSinceEpoch(qint64 msecs, bool isUtc) {
    return {msecs * 1000, isUtc};
}

DateTime DateTime::fromQDateTime(const QDateTime &dateTime) {
    if (!dateTime.isValid()) {
        return {};
    }
    const bool utc = dateTime.timeSpec() != Qt::LocalTime;
    return {dateTime.toMSecsSinceEpoch() * 1000, utc};
}

DateTime DateTime::fromLocal(const QDate &date, const QTime &time) {
    return fromQDateTime(QDateTime(date, time, Qt::LocalTime));
}

DateTime DateTime::now() {
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return {static_cast<qint64>(us), false};
}

DateTime DateTime::nowUtc() {
    DateTime d = now();
    d.m_utc = true;
    return d;
}

qint64 DateTime::msecsSinceEpoch() const {
    return floorDiv(m_micros, 1000);
}

int DateTime::microsOfMilli() const {
    return static_cast<int>(m_micros - msecsSinceEpoch() * 1000);
}

QDateTime DateTime::toQDateTime() const {
    if (!m_valid) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(), m_utc ? Qt::UTC : Qt::LocalTime);
}

QDate DateTime::date() const {
    return toQDateTime().date();
}

QTime DateTime::time() const {
    return toQDateTime().time();
}

DateTime DateTime::toLocal() const {
    DateTime d = *this;
    d.m_utc = false;
    return d;
}

DateTime DateTime::toUtc() const {
    DateTime d = *this;
    d.m_utc = true;
    return d;
}

DateTime DateTime::addMicros(qint64 micros) const {
    DateTime d = *this;
    d.m_micros += micros;
    return d;
}

DateTime DateTime::addDays(qint64 days) const {
    // Calendar days in the value's own basis, so a local day across a DST change stays a day.
    const int micros = microsOfMilli();
    DateTime d = fromQDateTime(toQDateTime().addDays(days));
    d.m_utc = m_utc;
    return d.addMicros(micros);
}

QString DateTime::toIsoString() const {
    if (!m_valid) {
        return {};
    }
    if (inRange(msecsSinceEpoch())) {
        qint64 wallMicros = m_micros;
        std::optional<qint64> offset = 0;
        if (!m_utc) {
            offset = threadLocalOffsets().offsetMicrosAt(m_micros);
            wallMicros += offset.value_or(0);
        }
        if (offset) {
            const qint64 days = floorDiv(wallMicros, kMicrosPerDay);
            return isoText(civilDate(days), wallMicros - days * kMicrosPerDay, m_utc);
        }
    }
    // Where the offset is not known for sure, or the value is beyond the calendar
    // arithmetic above, QDateTime gives the fields.
    const QDateTime dt = toQDateTime();
    const QDate d = dt.date();
    const CivilDate date{d.year() < 0 ? d.year() + 1 : d.year(), d.month(), d.day()};
    return isoText(date, dt.time().msecsSinceStartOfDay() * kMicrosPerMilli + microsOfMilli(),
                   m_utc);
}

std::optional<DateTime> DateTime::parseIso(QStringView text) {
    std::optional<IsoFields> fields = plainIsoFields(text);
    if (!fields) {
        fields = anyIsoFields(text);
        if (!fields) {
            return std::nullopt;
        }
    }
    // ISO-8601 counts a year 0 (1 BC); QDate goes from -1 to 1.
    const int isoYear = fields->year;
    const QDate date(isoYear <= 0 ? isoYear - 1 : isoYear, fields->month, fields->day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    const int hour = fields->hour;
    const int minute = fields->minute;
    const int second = fields->second;
    const qint64 fractionMicros = fields->fractionMicros;
    if (hour > 24 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const QTime midnight(0, 0);
    const qint64 secondsOfDay = hour * 3600 + minute * 60 + second;
    if (!fields->offsetSeconds) {
        // The local midnight of the day, and the seconds of the day on top as elapsed time.
        const qint64 days = date.toJulianDay() - kJulianDayOfEpoch;
        if (days >= kFirstSpanDay && days <= kLastSpanDay) {
            const qint64 midnightWall = days * kMicrosPerDay;
            if (const std::optional<qint64> offset =
                    threadLocalOffsets().offsetMicrosAtWall(midnightWall)) {
                const qint64 micros = midnightWall - *offset + secondsOfDay * kMicrosPerSecond;
                if (!inRange(micros / kMicrosPerMilli)) {
                    return std::nullopt;
                }
                return DateTime(micros + fractionMicros, false);
            }
        }
        QDateTime local(date, midnight, Qt::LocalTime);
        local = local.addSecs(secondsOfDay);
        if (!local.isValid() || !inRange(local.toMSecsSinceEpoch())) {
            return std::nullopt;
        }
        return DateTime(local.toMSecsSinceEpoch() * 1000 + fractionMicros, false);
    }
    const qint64 offsetSeconds = *fields->offsetSeconds;
    const QDateTime utc(date, midnight, Qt::UTC);
    const qint64 ms = (utc.toMSecsSinceEpoch() / 1000 + secondsOfDay - offsetSeconds) * 1000;
    if (!inRange(ms)) {
        return std::nullopt;
    }
    return DateTime(ms * 1000 + fractionMicros, true);
}
