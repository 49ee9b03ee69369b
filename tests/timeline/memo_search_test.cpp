/*
 * Checks memo text search at two levels. The parameterised cases compare the ranges found in one
 * text with a list written by hand, then compare whether anything matched with a plain lower-case
 * substring test. The index tests store memos through the static hive service in a temporary
 * directory and search a fresh snapshot of the store for each query. One index object lives
 * through a whole test, so later queries also show how it copes with a store that has changed
 * since the last one.
 */
#include "services/memo_search.h"
#include "services/memo_search_index.h"

#include "platform/platform_plugins.h"
#include "services/hive_service.h"
#include "support/await.h"
#include "support/fake_credential_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MatchCase {
    const char *name;
    QString text;
    QString query;
    // Half-open positions in the original text, not in its lower-cased form: "Meet" in "meeting at
    // Noon" is {0, 4}.
    std::vector<std::pair<qsizetype, qsizetype>> ranges;  // empty: no match
};

class MemoSearchMatchTest : public ::testing::TestWithParam<MatchCase> {};

}  // namespace

TEST_P(MemoSearchMatchTest, findsAndRangesAgree) {
    const MatchCase &c = GetParam();
    std::vector<std::pair<qsizetype, qsizetype>> actual;
    for (const TextRange &r : MemoSearch::matchRanges(c.text, c.query)) {
        actual.emplace_back(r.start, r.end);
    }
    EXPECT_EQ(actual, c.ranges);
    // The reference: lower-case both sides and look for the substring.
    EXPECT_EQ(!c.ranges.empty(),
              !c.query.isEmpty() && c.text.toLower().contains(c.query.toLower()));
}

// Ranges do not overlap, because the scan goes on from the end of a match: "aaaa" gives {0, 2} and
// {2, 4}, while the third letter of "aaa" is too short a rest to match "aa".
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoSearchMatchTest,
    ::testing::Values(
        MatchCase{"keepsTheTextsCase",
                  QStringLiteral("meeting at Noon"),
                  QStringLiteral("Meet"),
                  {{0, 4}}},
        MatchCase{
            "nonOverlappingPairs", QStringLiteral("aaaa"), QStringLiteral("aa"), {{0, 2}, {2, 4}}},
        MatchCase{"oddRunLeavesTheRest", QStringLiteral("aaa"), QStringLiteral("aa"), {{0, 2}}},
        MatchCase{"emptyQueryMatchesNothing", QStringLiteral("anything"), QString(), {}},
        MatchCase{"noMatch", QStringLiteral("lunch"), QStringLiteral("dinner"), {}},
        MatchCase{"hashtagPrefix",
                  QStringLiteral("#tripod and #trip"),
                  QStringLiteral("#trip"),
                  {{0, 5}, {12, 17}}},
        MatchCase{"korean", QStringLiteral("오늘 회의 메모"), QStringLiteral("회의"), {{3, 5}}},
        MatchCase{
            "greekAndCyrillic", QStringLiteral("ΣΟΦΙΑ и МОСКВА"), QStringLiteral("σοφ"), {{0, 3}}},
        MatchCase{
            "cyrillicQueryUpper", QStringLiteral("в москве"), QStringLiteral("МОСК"), {{2, 6}}},
        MatchCase{"accentedLatin", QStringLiteral("CAFÉ crème"), QStringLiteral("café"), {{0, 4}}},
        // "İ" lowers to "i" + combining dot: the positions after it shift by one in
        // the folded text and must be mapped back.
        MatchCase{"expandingLetterShiftsLaterMatches",
                  QStringLiteral("İstanbul plan"),
                  QStringLiteral("plan"),
                  {{9, 13}}},
        MatchCase{"matchInsideAnExpansionCoversTheLetter",
                  QStringLiteral("İx"),
                  QStringLiteral("i"),
                  {{0, 1}}},
        MatchCase{"securedMarkerText",
                  QStringLiteral("pin {{SECURED:0}}"),
                  QStringLiteral("secured"),
                  {{6, 13}}},
        MatchCase{"asciiTextNonAsciiQuery", QStringLiteral("plain text"), QStringLiteral("é"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

DateTime local(int y, int mo, int d, int h = 12, int mi = 0) {
    return DateTime::fromLocal(QDate(y, mo, d), QTime(h, mi));
}

Memo memo(const QString &content, const DateTime &day, const DateTime &timestamp) {
    return Memo(Memo::newId(), day, timestamp, content, timestamp);
}

QStringList contents(const QList<Memo> &memos) {
    QStringList out;
    for (const Memo &m : memos) {
        out << m.content;
    }
    return out;
}

}  // namespace

class MemoSearchIndexTest : public ::testing::Test {
protected:
    // The fake credential store is registered before the service opens, so it is already in place
    // during init.
    void SetUp() override {
        testApplication();
        PlatformPlugins::setCredentialStore(std::make_shared<FakeCredentialStore>());
        HiveService::init(dir.path());
    }
    // Runs before the fixture's members are destroyed, so the service closes while its temporary
    // directory still exists.
    void TearDown() override {
        HiveService::close();
        PlatformPlugins::reset();
    }
    // Takes a new snapshot on each call but reuses the index, which therefore has to notice by
    // itself what was added, changed or deleted.
    QStringList find(const QString &query) {
        return contents(index.search(MemoSearchIndex::snapshotStored(), query));
    }

    QTemporaryDir dir;
    MemoSearchIndex index;
};

// Both May memos share a day, so only their times, 20:00 and 08:00, can order them. The earlier
// one is added first, so plain insertion order would fail. The June memo is the newest of all and
// must stay out because its text does not match.
TEST_F(MemoSearchIndexTest, search_ordersNewestDayFirst_thenNewestTime) {
    await(HiveService::addMemo(
        memo(QStringLiteral("Dec trip"), local(2023, 12, 1, 0), local(2023, 12, 1, 9))));
    await(HiveService::addMemo(
        memo(QStringLiteral("May trip morning"), local(2024, 5, 3, 0), local(2024, 5, 3, 8))));
    await(HiveService::addMemo(
        memo(QStringLiteral("unrelated"), local(2024, 6, 1, 0), local(2024, 6, 1, 8))));
    await(HiveService::addMemo(
        memo(QStringLiteral("May TRIP evening"), local(2024, 5, 3, 0), local(2024, 5, 3, 20))));
    EXPECT_EQ(find(QStringLiteral("Trip")),
              (QStringList{QStringLiteral("May TRIP evening"), QStringLiteral("May trip morning"),
                           QStringLiteral("Dec trip")}));
    EXPECT_TRUE(find(QString()).isEmpty());
}

TEST_F(MemoSearchIndexTest, search_seesMemosAddedChangedAndDeletedSinceTheLastQuery) {
    const Memo first = memo(QStringLiteral("Seoul notes"), local(2024, 1, 1, 0), local(2024, 1, 1));
    await(HiveService::addMemo(first));
    await(HiveService::addMemo(
        memo(QStringLiteral("other"), local(2024, 3, 1, 0), local(2024, 3, 1))));
    EXPECT_EQ(find(QStringLiteral("NOTES")), QStringList{QStringLiteral("Seoul notes")});

    // The copy keeps the id of the first memo, so adding it replaces the stored text instead of
    // creating a second memo.
    Memo changed = first;
    changed.content = QStringLiteral("Busan");
    await(HiveService::addMemo(changed));
    await(HiveService::addMemo(
        memo(QStringLiteral("new notes"), local(2024, 2, 1, 0), local(2024, 2, 1))));
    EXPECT_EQ(find(QStringLiteral("notes")), QStringList{QStringLiteral("new notes")});
    EXPECT_EQ(find(QStringLiteral("busan")), QStringList{QStringLiteral("Busan")});

    await(HiveService::deleteMemo(changed.id));
    EXPECT_TRUE(find(QStringLiteral("busan")).isEmpty());
    // Three ids were stored and one was deleted, which leaves two. A higher number would mean that
    // the index kept the deleted memo or held the edited one twice.
    EXPECT_EQ(index.size(), 2);
}
