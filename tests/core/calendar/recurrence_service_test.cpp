/*
 * Tests how a repeating event is turned into separate memos and how these are deleted again. Rule
 * strings are built and parsed on their own, then a table of cases checks which days a rule
 * produces within six months of the base event. The last tests check what an occurrence copies
 * from its base and which memos of a group a deletion takes. Results are read both from the
 * returned list and from the journal.
 */
#include "core/calendar/recurrence_service.h"

#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/journal_fixture.h"

#include <QDate>
#include <QList>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

// Reaches the rule helpers the service keeps to itself.
class RecurrenceRules {
public:
    // Access to the service's helpers is tied to this class by name, so it has to stay outside the
    // unnamed namespace below and keep its name.
    static std::optional<QString> parseFreq(const QString &rule) {
        return RecurrenceService::parseFreq(rule);
    }
    static int parseInterval(const QString &rule) { return RecurrenceService::parseInterval(rule); }
    // Counts n steps of the interval from the base, not from the previous occurrence. Monthly from
    // 31 January, n = 1 is clamped to the end of February, but n = 2 is 31 March again; going on
    // from the clamped day would lose the 31st.
    static QDate nextDate(const QDate &base, const QString &freq, int interval, int n) {
        return RecurrenceService::nextDate(base, freq, interval, n);
    }
};

namespace {

// Lies before every base date used here. It becomes the creation time of generated memos but does
// not limit them: bases in 2027 and 2028 still get their occurrences.
const DateTime kNow = DateTime::fromLocal(QDate(2026, 1, 2), QTime(8, 0));

Memo eventMemo(const QDate &day, QTime start, std::optional<QTime> end) {
    const DateTime at = DateTime::fromLocal(day, start);
    Memo memo(Memo::newId(), DateTime::fromLocal(day, QTime(0, 0)), at, QStringLiteral("Standup"),
              kNow);
    if (end) {
        // An end earlier than the start belongs to the next day: 22:00 to 01:00 on 10 March ends
        // on 11 March. Equal times stay on the same day.
        memo.eventEndTime = DateTime::fromLocal(*end < start ? day.addDays(1) : day, *end);
    }
    memo.calendarEventId = QStringLiteral("series-1");
    memo.eventLocation = QStringLiteral("Room 4");
    memo.eventTimezone = QStringLiteral("Asia/Seoul");
    return memo;
}

// Sorted, so that the comparisons do not depend on the order in which the memos were made.
QList<QDate> daysOf(const QList<Memo> &memos) {
    QList<QDate> days;
    for (const Memo &memo : memos) {
        days.append(memo.date.date());
    }
    std::sort(days.begin(), days.end());
    return days;
}

// An interval of 1 is left out when a rule is built, and a missing one is read back as 1. Zero is
// read as 1 too, since a step of zero would never leave the base day.
TEST(RecurrenceRulesTest, buildsAndParsesRules) {
    EXPECT_EQ(RecurrenceService::buildRRule(QStringLiteral("WEEKLY"), 1),
              QStringLiteral("RRULE:FREQ=WEEKLY"));
    EXPECT_EQ(RecurrenceService::buildRRule(QStringLiteral("DAILY"), 3),
              QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=3"));
    EXPECT_EQ(RecurrenceRules::parseFreq(QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=2")),
              QStringLiteral("MONTHLY"));
    EXPECT_EQ(RecurrenceRules::parseFreq(QStringLiteral("RRULE:INTERVAL=2")), std::nullopt);
    EXPECT_EQ(RecurrenceRules::parseInterval(QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=12")), 12);
    EXPECT_EQ(RecurrenceRules::parseInterval(QStringLiteral("RRULE:FREQ=MONTHLY")), 1);
    EXPECT_EQ(RecurrenceRules::parseInterval(QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=0")), 1);
}

TEST(RecurrenceRulesTest, yearlyFrom29FebruaryReturnsInLeapYears) {
    const QDate leapDay(2028, 2, 29);
    const QString yearly = QStringLiteral("YEARLY");
    EXPECT_EQ(RecurrenceRules::nextDate(leapDay, yearly, 1, 1), QDate(2029, 2, 28));
    EXPECT_EQ(RecurrenceRules::nextDate(leapDay, yearly, 1, 3), QDate(2031, 2, 28));
    EXPECT_EQ(RecurrenceRules::nextDate(leapDay, yearly, 1, 4), QDate(2032, 2, 29));
    // Two steps of two years reach 2032 just as four steps of one year do, so the leap day returns
    // here as well.
    EXPECT_EQ(RecurrenceRules::nextDate(leapDay, yearly, 2, 2), QDate(2032, 2, 29));
}

struct GenerationCase {
    const char *name;
    QDate base;
    QString rule;
    QList<QDate> first;  // the earliest occurrence days
    QDate last;          // invalid when none
    // The number of all occurrences, without the base event.
    int count;
};

// GoogleTest finds this overload by its name and uses it to print a case in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const GenerationCase &c, std::ostream *os) {
    *os << c.name;
}

class RecurrenceServiceTest : public ::testing::Test {
protected:
    JournalFixture journal;
    FixedClock clock{kNow};
    MemoCommands commands{journal.hive};
    RecurrenceService service{clock, commands};
};

// Uses WithParamInterface because the shared fixture already derives from Test; TestWithParam
// would bring in that base a second time.
class GenerationTest : public RecurrenceServiceTest,
                       public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(GenerationTest, storesOccurrencesUpToTheHorizon) {
    const GenerationCase &c = GetParam();
    const Memo base = eventMemo(c.base, QTime(9, 30), QTime(10, 15));
    const QList<Memo> made = await(service.generateRecurringMemos(base, c.rule));
    const QList<QDate> days = daysOf(made);
    // Stops the test on a wrong count, so that last() below is not called on an empty list when
    // occurrences were expected.
    ASSERT_EQ(days.size(), c.count);
    EXPECT_EQ(days.mid(0, c.first.size()), c.first);
    if (c.last.isValid()) {
        EXPECT_EQ(days.last(), c.last);
    }
    // The base was never added to the journal, so only the occurrences are counted.
    EXPECT_EQ(journal.hive.getAllMemos().size(), c.count);
}

// The horizon is six months after the base, that day included. Daily from 15 January runs from the
// 16th to 15 July, 181 days. Every two weeks from 5 January gives 12 days up to 22 June, as the
// next, 6 July, is past 5 July. An interval of seven months or a year falls beyond the horizon and
// gives nothing, as does a rule without a frequency.
INSTANTIATE_TEST_SUITE_P(
    Rules, GenerationTest,
    ::testing::Values(
        GenerationCase{"monthlyFrom31JanuaryLeapYear",
                       QDate(2028, 1, 31),
                       QStringLiteral("RRULE:FREQ=MONTHLY"),
                       {QDate(2028, 2, 29), QDate(2028, 3, 31), QDate(2028, 4, 30),
                        QDate(2028, 5, 31), QDate(2028, 6, 30), QDate(2028, 7, 31)},
                       QDate(2028, 7, 31),
                       6},
        GenerationCase{"monthlyFrom31JanuaryCommonYear",
                       QDate(2027, 1, 31),
                       QStringLiteral("RRULE:FREQ=MONTHLY"),
                       {QDate(2027, 2, 28), QDate(2027, 3, 31)},
                       QDate(2027, 7, 31),
                       6},
        GenerationCase{"dailyFrom15January",
                       QDate(2026, 1, 15),
                       QStringLiteral("RRULE:FREQ=DAILY"),
                       {QDate(2026, 1, 16)},
                       QDate(2026, 7, 15),
                       181},
        GenerationCase{"weeklyEveryTwoWeeks",
                       QDate(2026, 1, 5),
                       QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2"),
                       {QDate(2026, 1, 19), QDate(2026, 2, 2)},
                       QDate(2026, 6, 22),
                       12},
        // 31 August + 6 months overflows to 3 March; the clamped 28 February is inside.
        GenerationCase{"monthlyInterval6",
                       QDate(2026, 8, 31),
                       QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=6"),
                       {QDate(2027, 2, 28)},
                       QDate(2027, 2, 28),
                       1},
        GenerationCase{"monthlyInterval7",
                       QDate(2026, 1, 10),
                       QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=7"),
                       {},
                       {},
                       0},
        GenerationCase{"yearlyFrom29February",
                       QDate(2028, 2, 29),
                       QStringLiteral("RRULE:FREQ=YEARLY"),
                       {},
                       {},
                       0},
        GenerationCase{
            "noFrequency", QDate(2026, 1, 10), QStringLiteral("RRULE:INTERVAL=2"), {}, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecurrenceServiceTest, occurrencesCopyTheEventAndKeepItsDuration) {
    // Runs past midnight, so the occurrence on 17 March has to end on the 18th to keep its three
    // hours.
    Memo base = eventMemo(QDate(2026, 3, 10), QTime(22, 0), QTime(1, 0));
    const QString rule = QStringLiteral("RRULE:FREQ=WEEKLY");
    const QList<Memo> made = await(service.generateRecurringMemos(base, rule));
    ASSERT_FALSE(made.isEmpty());
    const Memo &first = made.first();
    EXPECT_NE(first.id, base.id);
    EXPECT_EQ(first.date, DateTime::fromLocal(QDate(2026, 3, 17), QTime(0, 0)));
    EXPECT_EQ(first.timestamp, DateTime::fromLocal(QDate(2026, 3, 17), QTime(22, 0)));
    EXPECT_EQ(first.eventEndTime, DateTime::fromLocal(QDate(2026, 3, 18), QTime(1, 0)));
    EXPECT_EQ(first.content, base.content);
    EXPECT_EQ(first.createdAt, kNow);
    EXPECT_EQ(first.calendarEventId, base.calendarEventId);
    EXPECT_EQ(first.eventLocation, base.eventLocation);
    EXPECT_EQ(first.eventTimezone, base.eventTimezone);
    // The base has no group yet, so its own id becomes the group id of its occurrences.
    EXPECT_EQ(first.recurrenceGroupId, base.id);
    EXPECT_EQ(first.recurrenceRule, rule);
    EXPECT_EQ(first.originId, std::nullopt);

    // An all-day base stays all-day; a group id of its own is kept.
    Memo allDay = eventMemo(QDate(2026, 3, 10), QTime(0, 0), std::nullopt);
    // Set by hand because an end of 00:00 equals the start, and eventMemo would put it on the same
    // day.
    allDay.eventEndTime = DateTime::fromLocal(QDate(2026, 3, 11), QTime(0, 0));
    allDay.recurrenceGroupId = QStringLiteral("group-7");
    // Copied, since the list that first() refers into is gone after this statement.
    const Memo next = await(service.generateRecurringMemos(allDay, rule)).first();
    EXPECT_EQ(next.timestamp, DateTime::fromLocal(QDate(2026, 3, 17), QTime(0, 0)));
    EXPECT_EQ(next.eventEndTime, DateTime::fromLocal(QDate(2026, 3, 18), QTime(0, 0)));
    EXPECT_EQ(next.recurrenceGroupId, QStringLiteral("group-7"));
}

TEST_F(RecurrenceServiceTest, deletesOneOccurrenceOrItAndTheLaterOnes) {
    Memo base = eventMemo(QDate(2026, 1, 5), QTime(9, 0), QTime(10, 0));
    // With the base as a member of its own group, the test can show that deleting later
    // occurrences leaves it alone.
    base.recurrenceGroupId = base.id;
    await(journal.hive.addMemo(base));
    QList<Memo> made =
        await(service.generateRecurringMemos(base, QStringLiteral("RRULE:FREQ=MONTHLY")));
    // Puts the occurrences in date order, so that index 0 is 5 February and index 5 is 5 July.
    std::sort(made.begin(), made.end(),
              [](const Memo &a, const Memo &b) { return a.date.isBefore(b.date); });
    ASSERT_EQ(made.size(), 6);
    // Its day, 1 May, comes after the 5 April from which the series is deleted below. A deletion
    // that went by date and ignored the group would take this memo too.
    Memo unrelated = eventMemo(QDate(2026, 5, 1), QTime(9, 0), std::nullopt);
    unrelated.recurrenceGroupId = QStringLiteral("other");
    await(journal.hive.addMemo(unrelated));

    await(service.deleteThisOnly(made.at(0)));
    EXPECT_FALSE(journal.hive.getMemoById(made.at(0).id));
    EXPECT_TRUE(journal.hive.isTombstoned(made.at(0).id));
    // The base, six occurrences and the unrelated memo make eight, less the one just deleted.
    EXPECT_EQ(journal.hive.getAllMemos().size(), 7);

    await(service.deleteFutureRecurring(made.at(2)));
    QStringList left;
    for (const Memo &memo : journal.hive.getAllMemos()) {
        left.append(memo.id);
    }
    // The chosen occurrence goes together with the later ones: indexes 2 to 5 are four memos, and
    // seven less four leaves three.
    EXPECT_EQ(left.size(), 3);
    EXPECT_TRUE(left.contains(base.id));
    EXPECT_TRUE(left.contains(made.at(1).id));
    EXPECT_TRUE(left.contains(unrelated.id));
    for (int i = 2; i < made.size(); ++i) {
        EXPECT_TRUE(journal.hive.isTombstoned(made.at(i).id));
    }
    // The series stays in Google Calendar and may still be imported.
    EXPECT_TRUE(journal.hive.getCalendarTombstones().isEmpty());

    // Without a group only the memo itself goes.
    await(service.deleteFutureRecurring(unrelated));
    // The unrelated memo was alone in its group, so one memo goes and the base and the 5 March
    // occurrence remain.
    EXPECT_EQ(journal.hive.getAllMemos().size(), 2);
}

}  // namespace
