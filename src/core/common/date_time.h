#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// An instant with microsecond resolution and a flag saying whether it is expressed
// in UTC or in local time. Calendar fields (year, month, day, hour) are read in the
// value's own basis. This is the date-time of memos, settings texts and box values.
class DateTime {
public:
    DateTime() = default;

    static DateTime fromMicrosSinceEpoch(qint64 micros, bool isUtc);
    static DateTime fromMSecsSinceEpoch(qint64 msecs, bool isUtc);
    // Local or UTC after the QDateTime's time spec (UTC and offset specs count as UTC).
    static DateTime fromQDateTime(const QDateTime &dateTime);
    static DateTime fromLocal(const QDate &date, const QTime &time);
    static DateTime now();     // local
    static DateTime nowUtc();  // UTC

    // Any ISO-8601 form: date only, date and time with or without fractions (up to
    // microseconds), 'T' or ' ' separator; a trailing "Z" or offset makes it UTC.
    // Years count as in ISO-8601 (0000 is 1 BC). Nothing for times more than 10^8 days
    // from the epoch, which the box could not store as they are.
    static std::optional<DateTime> parseIso(QStringView text);

    bool isValid() const { return m_valid; }
    bool isUtc() const { return m_utc; }
    qint64 microsSinceEpoch() const { return m_micros; }
    // Milliseconds, rounded towards negative infinity.
    qint64 msecsSinceEpoch() const;
    int microsOfMilli() const;

    QDateTime toQDateTime() const;  // in the value's own basis
    QDate date() const;             // calendar day in the value's own basis
    QTime time() const;

    DateTime toLocal() const;
    DateTime toUtc() const;
    DateTime addMicros(qint64 micros) const;
    DateTime addSecs(qint64 secs) const { return addMicros(secs * 1000000); }
    DateTime addDays(qint64 days) const;

    // "yyyy-MM-ddTHH:mm:ss.mmm" (ISO-8601 years, signed before year 0), three more
    // digits when the microseconds are not zero, and "Z" for UTC values. Local values carry no zone
    // designator.
    QString toIsoString() const;

    // Same instant and same basis.
    bool operator==(const DateTime &other) const = default;
    // Orders by instant only.
    std::strong_ordering compareInstant(const DateTime &other) const {
        return m_micros <=> other.m_micros;
    }
    bool isBefore(const DateTime &other) const { return m_micros < other.m_micros; }

private:
    DateTime(qint64 micros, bool isUtc) : m_micros(micros), m_utc(isUtc), m_valid(true) {}

    qint64 m_micros = 0;
    bool m_utc = false;
    bool m_valid = false;
};
