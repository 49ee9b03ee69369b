/*
 * Checks that DateTime turns ISO texts into microseconds since the epoch plus a UTC flag, writes
 * them back, and derives milliseconds. Each row of the parsing table runs as its own test. The
 * rows without a zone hold only while the process runs nine hours ahead of UTC.
 */
#include "utils/date_time.h"

#include <gtest/gtest.h>

// The test environment runs in Asia/Seoul (UTC+9, no daylight saving).
struct IsoCase {
    const char *text;
    bool valid;
    bool utc;
    // Stays 0 in the invalid rows, where it is not compared.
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

// A bare date means local midnight, so its value is 32400 s below the one for midnight UTC. A text
// with an offset is converted and flagged as UTC: 10:00+01:00 is 09:00Z, 32400 s above it.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTimeParse,
    ::testing::Values(IsoCase{"2024-03-05T00:00:00.000Z", true, true, 1709596800000000},
                      IsoCase{"2024-03-05T09:00:00.000", true, false, 1709596800000000},
                      IsoCase{"2024-03-05T09:00:00.000123", true, false, 1709596800000123},
                      IsoCase{"2024-03-05 09:00:00", true, false, 1709596800000000},
                      IsoCase{"2024-03-05", true, false, 1709564400000000},
                      IsoCase{"2024-03-05T10:00:00+01:00", true, true, 1709629200000000},
                      IsoCase{"20240305T000000Z", true, true, 1709596800000000},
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

TEST(DateTime, msecs_roundTowardsNegativeInfinity) {
    // Plain integer division would cut -1/1000 to 0.
    EXPECT_EQ(DateTime::fromMicrosSinceEpoch(-1, true).msecsSinceEpoch(), -1);
    EXPECT_EQ(DateTime::fromMicrosSinceEpoch(1999, true).msecsSinceEpoch(), 1);
}
