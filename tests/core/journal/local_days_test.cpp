/*
 * Checks that LocalDays gives the same calendar day as DateTime::date(), zone by zone. Instants
 * are gathered first, around each offset change and at random, then all go through a single
 * LocalDays object in both bases.
 */
#include "core/journal/local_days.h"
#include "support/zone_scope.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMicrosPerHour = 3'600'000'000;

class LocalDaysTest : public ::testing::TestWithParam<const char *> {};

}  // namespace

// Around every transition of the zone (the exact instant and a microsecond either side,
// half a day either side) and at random instants from 1890 to 2100, in local and UTC
// basis, the day is DateTime::date()'s.
TEST_P(LocalDaysTest, dayOf_agreesWithDateTimeDate_acrossTransitions) {
    // Must come before the system zone is read, since the transitions have to be those of the zone
    // under test.
    const ZoneScope zone(GetParam());
    const QTimeZone system = QTimeZone::systemTimeZone();
    ASSERT_TRUE(system.isValid());
    QList<qint64> instants;
    const QDateTime from(QDate(1890, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QTimeZone::OffsetData &t : system.transitions(from, to)) {
        const qint64 at = t.atUtc.toMSecsSinceEpoch() * 1000;
        for (const qint64 delta :
             {-12 * kMicrosPerHour, qint64(-1), qint64(0), qint64(1), 12 * kMicrosPerHour}) {
            instants.append(at + delta);
        }
    }
    // A fixed seed gives the same instants on each run, so a failure can be repeated.
    QRandomGenerator rng(11);
    const qint64 first = from.toMSecsSinceEpoch() * 1000;
    const qint64 last = to.toMSecsSinceEpoch() * 1000;
    for (int i = 0; i < 5000; ++i) {
        instants.append(first + static_cast<qint64>(rng.bounded(1.0) * double(last - first)));
    }
    // Shared by all instants, which jump back and forth in time, so anything it keeps between
    // calls must not leak into a later answer.
    LocalDays days;
    for (const qint64 micros : instants) {
        for (const bool utc : {false, true}) {
            const DateTime time = DateTime::fromMicrosSinceEpoch(micros, utc);
            ASSERT_EQ(days.dayOf(time), time.date())
                << GetParam() << " at " << micros << (utc ? " UTC" : " local");
        }
    }
    // A default DateTime has no day.
    EXPECT_FALSE(days.dayOf(DateTime()).isValid());
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalDaysTest,
                         ::testing::Values("Asia/Seoul", "America/New_York", "Europe/Berlin",
                                           "Australia/Lord_Howe", "Asia/Kathmandu",
                                           "Pacific/Apia"));
