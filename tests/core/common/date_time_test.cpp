#include "core/common/date_time.h"

#include <gtest/gtest.h>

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
