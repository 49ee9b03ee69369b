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
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d{1,9}))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    const auto m = re.match(text.trimmed().toString());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // ISO-8601 counts a year 0 (1 BC); QDate goes from -1 to 1.
    const int isoYear = m.captured(1).toInt();
    const QDate date(isoYear <= 0 ? isoYear - 1 : isoYear, m.captured(2).toInt(),
                     m.captured(3).toInt());
    if (!date.isValid()) {
        return std::nullopt;
    }
    const int hour = m.capturedView(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.capturedView(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.capturedView(6).isEmpty() ? 0 : m.captured(6).toInt();
    qint64 fractionMicros = 0;
    if (const QString frac = m.captured(7); !frac.isEmpty()) {
        fractionMicros = frac.left(6).leftJustified(6, QLatin1Char('0')).toLongLong();
    }
    if (hour > 24 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const QString zone = m.captured(8);
    const QTime midnight(0, 0);
    const qint64 secondsOfDay = hour * 3600 + minute * 60 + second;
    if (zone.isEmpty()) {
        QDateTime local(date, midnight, Qt::LocalTime);
        local = local.addSecs(secondsOfDay);
        if (!local.isValid() || !inRange(local.toMSecsSinceEpoch())) {
            return std::nullopt;
        }
        return DateTime(local.toMSecsSinceEpoch() * 1000 + fractionMicros, false);
    }
    qint64 offsetSeconds = 0;
    if (zone != u"Z" && zone != u"z") {
        const int sign = zone.startsWith(u'-') ? -1 : 1;
        const QString digits = zone.mid(1).remove(u':');
        offsetSeconds = sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60);
    }
    const QDateTime utc(date, midnight, Qt::UTC);
    const qint64 ms = (utc.toMSecsSinceEpoch() / 1000 + secondsOfDay - offsetSeconds) * 1000;
    if (!inRange(ms)) {
        return std::nullopt;
    }
    return DateTime(ms * 1000 + fractionMicros, true);
}
