#include "core/common/date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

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

QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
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
    const QDateTime dt = toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // ISO-8601 years: 1 BC is year 0, and years before it carry a sign.
    const int isoYear = d.year() < 0 ? d.year() + 1 : d.year();
    QString year = QString::number(isoYear);
    if (isoYear >= 0 && isoYear < 10000) {
        year = QStringLiteral("%1").arg(isoYear, 4, 10, QLatin1Char('0'));
    } else if (isoYear < 0 && isoYear > -10000) {
        year = u'-' + QStringLiteral("%1").arg(-isoYear, 4, 10, QLatin1Char('0'));
    }
    QString text = year % u'-' % twoDigits(d.month()) % u'-' % twoDigits(d.day()) % u'T' %
                   twoDigits(t.hour()) % u':' % twoDigits(t.minute()) % u':' %
                   twoDigits(t.second()) % u'.' %
                   QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (const int us = microsOfMilli(); us != 0) {
        text += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    }
    if (m_utc) {
        text += u'Z';
    }
    return text;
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
