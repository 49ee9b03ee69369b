#include "core/common/date_time.h"
#include "support/zone_scope.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The test environment runs in Asia/Seoul (UTC+9, no daylight saving).
struct IsoCase {
    const char *text;
    bool valid;
    bool utc;
    qint64 micros;  // since the epoch
};

class DateTimeParse : public ::testing::TestWithParam<IsoCase> {};

TEST_P(DateTimeParse, parsesIsoForms) {
    const IsoCase c = GetParam();
    const auto parsed = DateTime::parseIso(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
        EXPECT_EQ(parsed->microsSinceEpoch(), c.micros) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DateTimeParse,
    ::testing::Values(IsoCase{"2024-03-05T00:00:00.000Z", true, true, 1709596800000000},
                      IsoCase{"2024-03-05T09:00:00.000", true, false, 1709596800000000},
                      IsoCase{"2024-03-05T09:00:00.000123", true, false, 1709596800000123},
                      IsoCase{"2024-03-05 09:00:00", true, false, 1709596800000000},
                      IsoCase{"2024-03-05", true, false, 1709564400000000},
                      IsoCase{"2024-03-05T10:00:00+01:00", true, true, 1709629200000000},
                      IsoCase{"20240305T000000Z", true, true, 1709596800000000},
                      IsoCase{"2024-03-05T10:00:00-01:00", true, true, 1709636400000000},
                      IsoCase{"2024-03-05T09:00:00+0100", true, true, 1709625600000000},
                      IsoCase{"2024-03-05Z", true, true, 1709596800000000},
                      IsoCase{" 2024-03-05T09:00", true, false, 1709596800000000},
                      // Fractions beyond microseconds are cut; more than nine digits are not ISO.
                      IsoCase{"2024-03-05T09:00:00.123456789", true, false, 1709596800123456},
                      IsoCase{"2024-03-05T09:00:00.1234567890", false, false, 0},
                      IsoCase{"2024-03-05T09:00:00+01", true, true, 1709625600000000},
                      IsoCase{"2024-03-05T09:00:00+01:", false, false, 0},
                      // ISO years: 0000 is 1 BC, a leap year.
                      IsoCase{"0000-01-01T00:00:00Z", true, true, -62167219200000000},
                      IsoCase{"-0001-12-31T00:00:00Z", true, true, -62167305600000000},
                      // The box holds 10^8 days either side of the epoch, and no more.
                      IsoCase{"+275760-09-13T00:00:00Z", true, true, 8640000000000000000},
                      IsoCase{"+275760-09-13T00:00:01Z", false, false, 0},
                      IsoCase{"-271821-04-20T00:00:00Z", true, true, -8640000000000000000},
                      IsoCase{"-271821-04-19T23:59:59Z", false, false, 0},
                      IsoCase{"999999-01-01T00:00:00", false, false, 0},
                      IsoCase{"not a date", false, false, 0},
                      IsoCase{"2024-13-05T00:00:00", false, false, 0},
                      IsoCase{"", false, false, 0}));

TEST(DateTime, toIsoString_addsMicrosOnlyWhenPresent) {
    const DateTime whole = DateTime::fromMicrosSinceEpoch(1709596800000000, false);
    EXPECT_EQ(whole.toIsoString(), QStringLiteral("2024-03-05T09:00:00.000"));
    EXPECT_EQ(whole.addMicros(123).toIsoString(), QStringLiteral("2024-03-05T09:00:00.000123"));
    EXPECT_EQ(whole.toUtc().toIsoString(), QStringLiteral("2024-03-05T00:00:00.000Z"));
    const auto back = DateTime::parseIso(whole.addMicros(456789).toIsoString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, whole.addMicros(456789));
}

TEST(DateTime, toIsoString_writesIsoYears) {
    for (const char *text : {"0000-01-01T00:00:00.000Z", "-0044-03-15T12:00:00.000Z",
                             "0001-01-01T00:00:00.000Z", "12345-06-07T00:00:00.000Z"}) {
        const auto parsed = DateTime::parseIso(QString::fromUtf8(text));
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->toIsoString(), QString::fromUtf8(text));
    }
}

TEST(DateTime, msecs_roundTowardsNegativeInfinity) {
    EXPECT_EQ(DateTime::fromMicrosSinceEpoch(-1, true).msecsSinceEpoch(), -1);
    EXPECT_EQ(DateTime::fromMicrosSinceEpoch(1999, true).msecsSinceEpoch(), 1);
}

namespace {

constexpr qint64 kMicrosPerHour = 3'600'000'000;
constexpr qint64 kMicrosPerDay = 24 * kMicrosPerHour;
constexpr qint64 kMicrosPerYear = 365 * kMicrosPerDay;

// The text as QDateTime's fields give it, asking the C library for every local value.
QString referenceIsoText(const DateTime &time) {
    const QDateTime dt = time.toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const int isoYear = d.year() < 0 ? d.year() + 1 : d.year();
    QString year = QString::number(isoYear);
    if (isoYear >= 0 && isoYear < 10000) {
        year = QStringLiteral("%1").arg(isoYear, 4, 10, QLatin1Char('0'));
    } else if (isoYear < 0 && isoYear > -10000) {
        year = u'-' + QStringLiteral("%1").arg(-isoYear, 4, 10, QLatin1Char('0'));
    }
    const auto pad = [](int v, int width) {
        return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
    };
    QString text = year + u'-' + pad(d.month(), 2) + u'-' + pad(d.day(), 2) + u'T' +
                   pad(t.hour(), 2) + u':' + pad(t.minute(), 2) + u':' + pad(t.second(), 2) + u'.' +
                   pad(t.msec(), 3);
    if (time.microsOfMilli() != 0) {
        text += pad(time.microsOfMilli(), 3);
    }
    return time.isUtc() ? text + u'Z' : text;
}

// Random instants over 300 years either side of the epoch, with microseconds, every
// transition of the system zone in two stretches of a few years and the instants around
// it, and the edges of the calendar: year 0, years before it and years past 9999.
QList<qint64> isoInstants() {
    QList<qint64> instants;
    QRandomGenerator rng(29);
    for (int i = 0; i < 20000; ++i) {
        const double r = rng.bounded(2.0) - 1.0;
        instants.append(static_cast<qint64>(r * 300 * double(kMicrosPerYear)));
    }
    const QTimeZone system = QTimeZone::systemTimeZone();
    for (const int fromYear : {1968, 2024}) {
        const QDateTime from(QDate(fromYear, 1, 1), QTime(0, 0), Qt::UTC);
        for (const QTimeZone::OffsetData &t : system.transitions(from, from.addYears(5))) {
            const qint64 at = t.atUtc.toMSecsSinceEpoch() * 1000;
            for (const qint64 delta : {-kMicrosPerHour, qint64(-1001), qint64(-1), qint64(0),
                                       qint64(1), qint64(999), kMicrosPerHour}) {
                instants.append(at + delta);
            }
        }
    }
    for (const char *text :
         {"0000-01-01T00:00:00Z", "0000-02-29T12:00:00Z", "-0001-12-31T23:59:59Z",
          "-0044-03-15T12:00:00Z", "-9999-01-01T00:00:00Z", "-12345-06-07T00:00:00Z",
          "9999-12-31T23:00:00Z", "10000-01-01T00:00:00Z", "+275760-09-13T00:00:00Z",
          "-271821-04-20T00:00:00Z"}) {
        const qint64 at = DateTime::parseIso(QString::fromUtf8(text))->microsSinceEpoch();
        for (const qint64 delta : {-kMicrosPerHour - 1, qint64(-1), qint64(0), qint64(1),
                                   12 * kMicrosPerHour + 123456}) {
            instants.append(at + delta);
        }
    }
    return instants;
}

// What a local text of `wallMicros` since 1970-01-01T00:00 reads as: the local midnight of
// its day as QDateTime places it, and the time of day on top as elapsed time; nothing
// beyond the milliseconds the box holds.
std::optional<qint64> referenceLocalMicros(qint64 wallMicros) {
    const qint64 days = wallMicros >= 0 ? wallMicros / kMicrosPerDay
                                        : -((-wallMicros + kMicrosPerDay - 1) / kMicrosPerDay);
    const qint64 ofDay = wallMicros - days * kMicrosPerDay;
    const QDate date = QDate::fromJulianDay(2'440'588 + days);
    const QDateTime local = QDateTime(date, QTime(0, 0), Qt::LocalTime).addSecs(ofDay / 1'000'000);
    if (!local.isValid() || std::abs(local.toMSecsSinceEpoch()) > 8'640'000'000'000'000) {
        return std::nullopt;
    }
    return local.toMSecsSinceEpoch() * 1000 + ofDay % 1'000'000;
}

// Whether the local midnight of `wallMicros`'s day is within a day of a change of offset.
// A midnight skipped or repeated there is read either way by the C library, depending on
// earlier calls, and the parser asks the C library for these.
bool nearChangeAtMidnight(qint64 wallMicros) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(wallMicros / 1000, Qt::UTC);
    const QTimeZone system = QTimeZone::systemTimeZone();
    return system.offsetFromUtc(utc.addDays(-1)) != system.offsetFromUtc(utc.addDays(1));
}

class DateTimeIsoZones : public ::testing::TestWithParam<const char *> {};

}  // namespace

TEST_P(DateTimeIsoZones, toIsoString_matchesQDateTimeFields) {
    const ZoneScope zone(GetParam());
    for (const qint64 micros : isoInstants()) {
        for (const bool utc : {false, true}) {
            const DateTime time = DateTime::fromMicrosSinceEpoch(micros, utc);
            ASSERT_EQ(time.toIsoString(), referenceIsoText(time))
                << GetParam() << " at " << micros << (utc ? " UTC" : " local");
        }
    }
}

// Local texts read back as QDateTime reads them: the wall clock of each instant, and of
// each instant an hour either side of it, taken as a local text.
TEST_P(DateTimeIsoZones, parseIso_localTextsMatchQDateTime) {
    const ZoneScope zone(GetParam());
    for (const qint64 micros : isoInstants()) {
        const DateTime local = DateTime::fromMicrosSinceEpoch(micros, false);
        const qint64 offset = qint64(local.toQDateTime().offsetFromUtc()) * 1'000'000;
        for (const qint64 shift : {-kMicrosPerHour, qint64(0), kMicrosPerHour}) {
            const qint64 wall = micros + offset + shift;
            const QString text =
                DateTime::fromMicrosSinceEpoch(wall, true).toIsoString().chopped(1);
            if (nearChangeAtMidnight(wall)) {
                continue;
            }
            const std::optional<qint64> expected = referenceLocalMicros(wall);
            const std::optional<DateTime> parsed = DateTime::parseIso(text);
            ASSERT_EQ(parsed.has_value(), expected.has_value())
                << GetParam() << " " << qPrintable(text);
            if (!parsed) {
                continue;
            }
            ASSERT_EQ(parsed->microsSinceEpoch(), *expected)
                << GetParam() << " " << qPrintable(text);
            ASSERT_FALSE(parsed->isUtc());
        }
    }
}

// Worker threads format too: each must see the same texts as this thread.
TEST_P(DateTimeIsoZones, toIsoString_sameOnWorkerThreads) {
    const ZoneScope zone(GetParam());
    const QList<qint64> instants = isoInstants();
    QStringList expected;
    for (const qint64 micros : instants) {
        expected.append(DateTime::fromMicrosSinceEpoch(micros, false).toIsoString());
    }
    std::vector<QStringList> results(3);
    std::vector<std::thread> workers;
    for (QStringList &result : results) {
        workers.emplace_back([&instants, &result] {
            for (const qint64 micros : instants) {
                result.append(DateTime::fromMicrosSinceEpoch(micros, false).toIsoString());
            }
        });
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    for (const QStringList &result : results) {
        EXPECT_EQ(result, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, DateTimeIsoZones,
                         ::testing::Values("Asia/Seoul", "America/New_York", "Europe/London",
                                           "America/Havana", "Australia/Lord_Howe"));
