/*
 * Checks the logic behind the day timeline: columns for overlapping events, clusters of memos
 * close in time, the split of a day into events and memos, and short titles. Small helpers build
 * memos on one fixed day, so inputs read as clock times, while layout results are minutes after
 * midnight. The column and cluster tests run over tables of cases; the others build their input by
 * hand.
 */
#include "core/timeline/compute_overlap_layout.h"
#include "core/timeline/event_layout.h"
#include "core/timeline/group_memos_by_interval.h"
#include "core/timeline/memo_summary.h"
#include "core/timeline/timeline_day.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const QDate kDay(2025, 3, 7);

DateTime at(int h, int m, int s = 0) {
    return DateTime::fromLocal(kDay, QTime(h, m, s));
}

Memo memoAt(int h, int m, int s = 0, const QString &content = QStringLiteral("memo")) {
    return Memo(Memo::newId(), at(0, 0), at(h, m, s), content, at(h, m, s));
}

// An end equal to the start stays on the same day, so 0:00 to 0:00 gives the zero-length event
// that the split test uses as an all-day one. Without an end, eventEndTime is left unset.
Memo eventFrom(QTime start, std::optional<QTime> end) {
    Memo memo(Memo::newId(), at(0, 0), DateTime::fromLocal(kDay, start), QStringLiteral("event"),
              at(0, 0));
    memo.calendarEventId = QStringLiteral("g-") + memo.id;
    if (end) {
        // An end before the start lies on the next day.
        const QDate endDay = *end < start ? kDay.addDays(1) : kDay;
        memo.eventEndTime = DateTime::fromLocal(endDay, *end);
    }
    return memo;
}

struct Span {
    QTime start;
    std::optional<QTime> end;
};
struct Placement {
    int startMinute;
    int endMinute;
    int column;
    int columnCount;
    bool operator==(const Placement &) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Placement. It makes a failed comparison readable, such as "540-600 col 0/1".
void PrintTo(const Placement &p, std::ostream *os) {
    *os << p.startMinute << "-" << p.endMinute << " col " << p.column << "/" << p.columnCount;
}

struct OverlapCase {
    const char *name;
    std::vector<Span> events;         // in the day's order
    std::vector<Placement> expected;  // sorted by start
};

class ComputeOverlapLayoutTest : public ::testing::TestWithParam<OverlapCase> {};

QTime hm(int h, int m) {
    return QTime(h, m);
}

}  // namespace

TEST_P(ComputeOverlapLayoutTest, placesEventsInColumns) {
    QList<EventLayout> layouts;
    for (const Span &span : GetParam().events) {
        layouts.append(EventLayout::fromMemo(eventFrom(span.start, span.end)));
    }
    // Works on the list in place: it sorts by start and fills in column and columnCount, so the
    // results are compared in sorted order and not in the order of the case.
    computeOverlapLayout(layouts);
    std::vector<Placement> actual;
    for (const EventLayout &l : layouts) {
        actual.push_back({l.startMinute, l.endMinute, l.column, l.columnCount});
    }
    EXPECT_EQ(actual, GetParam().expected);
}

// Minutes count from midnight, so 9:00 is 540. Events that merely touch, 540-600 and 600-660, do
// not overlap and each get full width. In freedColumnIsReused, column 1 is free from 600, so the
// event at 615 takes it, and the whole group shares a count of 2. With no end, 840 becomes
// 840-900. An end past midnight keeps its own clock time, so 23:30 to 0:30 is 1410 to 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeOverlapLayoutTest,
    ::testing::Values(
        OverlapCase{"empty", {}, {}},
        OverlapCase{"touchingEventsFormTwoGroups",
                    {{hm(10, 0), hm(11, 0)}, {hm(9, 0), hm(10, 0)}},
                    {{540, 600, 0, 1}, {600, 660, 0, 1}}},
        OverlapCase{"freedColumnIsReused",
                    {{hm(9, 0), hm(11, 0)}, {hm(9, 30), hm(10, 0)}, {hm(10, 15), hm(10, 45)}},
                    {{540, 660, 0, 2}, {570, 600, 1, 2}, {615, 645, 1, 2}}},
        OverlapCase{"threeNestedTakeThreeColumns",
                    {{hm(9, 0), hm(12, 0)}, {hm(9, 30), hm(10, 30)}, {hm(10, 0), hm(11, 0)}},
                    {{540, 720, 0, 3}, {570, 630, 1, 3}, {600, 660, 2, 3}}},
        OverlapCase{"noEndTimeLastsAnHour",
                    {{hm(14, 0), std::nullopt}, {hm(14, 30), hm(14, 45)}},
                    {{840, 900, 0, 2}, {870, 885, 1, 2}}},
        OverlapCase{"pastMidnightEndsBelowItsStart", {{hm(23, 30), hm(0, 30)}}, {{1410, 30, 0, 1}}},
        OverlapCase{"equalStartsKeepTheirOrder",
                    {{hm(8, 0), hm(9, 0)}, {hm(8, 0), hm(8, 30)}},
                    {{480, 540, 0, 2}, {480, 510, 1, 2}}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct ClusterCase {
    const char *name;
    std::vector<QTime> times;
    std::vector<int> clusterSizes;
};

class GroupMemosByIntervalTest : public ::testing::TestWithParam<ClusterCase> {};

// Runs from 10:00 to 11:57, since the next step, 12:06, is past the limit: 117 / 9 = 13 steps, so
// 14 times.
std::vector<QTime> everyNineMinutes() {
    std::vector<QTime> times;
    for (QTime time(10, 0); time <= QTime(12, 0); time = time.addSecs(9 * 60)) {
        times.push_back(time);
    }
    return times;
}

}  // namespace

TEST_P(GroupMemosByIntervalTest, clustersMemosThatFollowClosely) {
    QList<Memo> memos;
    // Reversed, so the grouping has to order them itself.
    for (auto it = GetParam().times.rbegin(); it != GetParam().times.rend(); ++it) {
        memos.append(memoAt(it->hour(), it->minute(), it->second()));
    }
    const QList<QList<Memo>> clusters = groupMemosByInterval(memos);
    std::vector<int> sizes;
    for (const QList<Memo> &cluster : clusters) {
        sizes.push_back(static_cast<int>(cluster.size()));
        for (qsizetype i = 1; i < cluster.size(); ++i) {
            // Strictly before, so the times within a case must all differ.
            EXPECT_TRUE(cluster[i - 1].timestamp.isBefore(cluster[i].timestamp));
        }
    }
    EXPECT_EQ(sizes, GetParam().clusterSizes);
}

// A gap of 10 minutes keeps memos together and 11 splits them: 10:00 and 10:10 join, 10:21 stands
// alone. Seconds are cut off, so 10 minutes 59 still counts as 10. The nine-minute series spans
// almost two hours yet stays one cluster, because the gap is taken from the previous memo and not
// from the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupMemosByIntervalTest,
    ::testing::Values(
        ClusterCase{"elevenMinutesOpensANewCluster", {hm(10, 0), hm(10, 10), hm(10, 21)}, {2, 1}},
        ClusterCase{"partialMinutesAreTruncated", {QTime(10, 0, 0), QTime(10, 10, 59)}, {2}},
        ClusterCase{"measuredAgainstTheLastMemo", everyNineMinutes(), {14}},
        ClusterCase{"none", {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TimelineDayTest, split_sortsEventsAndMemos_andDropsEventsWhenHidden) {
    Memo allDay = eventFrom(hm(0, 0), hm(0, 0));
    Memo timed = eventFrom(hm(9, 0), hm(10, 0));
    // Starts at midnight like allDay but ends at 1:00, so a midnight start alone must not make an
    // event all-day.
    Memo startsAtMidnight = eventFrom(hm(0, 0), hm(1, 0));
    Memo plain = memoAt(9, 30);
    Memo document = memoAt(11, 0, 0, QString());
    document.mdFilePath = QStringLiteral("markdown/notes/plan.md");
    const QList<Memo> day = {allDay, timed, startsAtMidnight, plain, document};

    const TimelineDay shown = TimelineDay::split(day, true);
    EXPECT_EQ(shown.allDayEvents, QList<Memo>{allDay});
    // The input order is kept, so the 9:00 event stays ahead of the midnight one.
    EXPECT_EQ(shown.timedEvents, (QList<Memo>{timed, startsAtMidnight}));
    EXPECT_EQ(shown.memos, (QList<Memo>{plain, document}));

    // Hidden events are left out altogether and do not reappear among the memos.
    const TimelineDay hidden = TimelineDay::split(day, false);
    EXPECT_TRUE(hidden.allDayEvents.isEmpty());
    EXPECT_TRUE(hidden.timedEvents.isEmpty());
    EXPECT_EQ(hidden.memos, (QList<Memo>{plain, document}));
}

TEST(MemoSummaryTest, titlesMaskSecuredMarkers_andFallBackToTheDocumentName) {
    // The title is the first line with the marker masked; the excerpt is the next two lines, so
    // "four" is cut.
    const Memo secured =
        memoAt(9, 0, 0, QStringLiteral("pin {{SECURED:0}} ok\nline two\nline three\nfour"));
    EXPECT_EQ(MemoSummary::title(secured), QStringLiteral("pin *** ok"));
    EXPECT_EQ(MemoSummary::excerpt(secured), QStringLiteral("line two\nline three"));
    EXPECT_EQ(MemoSummary::markerTitle(secured), QStringLiteral("pin *** ok"));

    // With no text there is no first line, so the marker title takes the file name from the path
    // and the excerpt stays empty.
    Memo document = memoAt(9, 5, 0, QString());
    document.mdFilePath = QStringLiteral("markdown/2025/plan.md");
    EXPECT_EQ(MemoSummary::markerTitle(document), QStringLiteral("plan.md"));
    EXPECT_EQ(MemoSummary::excerpt(document), QString());
    EXPECT_EQ(MemoSummary::hourMinute(at(9, 5)), QStringLiteral("09:05"));
}
