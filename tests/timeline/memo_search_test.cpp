#include "services/memo_search.h"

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
    EXPECT_EQ(MemoSearch::matches(c.text, c.query.toLower()), !c.ranges.empty());
    // The reference: lower-case both sides and look for the substring.
    EXPECT_EQ(MemoSearch::matches(c.text, c.query.toLower()),
              !c.query.isEmpty() && c.text.toLower().contains(c.query.toLower()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoSearchMatchTest,
    ::testing::Values(
        MatchCase{"keepsTheTextsCase", QStringLiteral("meeting at Noon"), QStringLiteral("Meet"), {{0, 4}}},
        MatchCase{"nonOverlappingPairs", QStringLiteral("aaaa"), QStringLiteral("aa"), {{0, 2}, {2, 4}}},
        MatchCase{"oddRunLeavesTheRest", QStringLiteral("aaa"), QStringLiteral("aa"), {{0, 2}}},
        MatchCase{"emptyQueryMatchesNothing", QStringLiteral("anything"), QString(), {}},
        MatchCase{"noMatch", QStringLiteral("lunch"), QStringLiteral("dinner"), {}},
        MatchCase{"hashtagPrefix", QStringLiteral("#tripod and #trip"), QStringLiteral("#trip"), {{0, 5}, {12, 17}}},
        MatchCase{"korean", QStringLiteral("오늘 회의 메모"), QStringLiteral("회의"), {{3, 5}}},
        MatchCase{"greekAndCyrillic", QStringLiteral("ΣΟΦΙΑ и МОСКВА"), QStringLiteral("σοφ"), {{0, 3}}},
        MatchCase{"cyrillicQueryUpper", QStringLiteral("в москве"), QStringLiteral("МОСК"), {{2, 6}}},
        MatchCase{"accentedLatin", QStringLiteral("CAFÉ crème"), QStringLiteral("café"), {{0, 4}}},
        // "İ" lowers to "i" + combining dot: the positions after it shift by one in
        // the folded text and must be mapped back.
        MatchCase{"expandingLetterShiftsLaterMatches", QStringLiteral("İstanbul plan"), QStringLiteral("plan"), {{9, 13}}},
        MatchCase{"matchInsideAnExpansionCoversTheLetter", QStringLiteral("İx"), QStringLiteral("i"), {{0, 1}}},
        MatchCase{"securedMarkerText", QStringLiteral("pin {{SECURED:0}}"), QStringLiteral("secured"), {{6, 13}}},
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

TEST(MemoSearchTest, search_ordersNewestDayFirst_thenNewestTime) {
    const QList<Memo> memos = {
        memo(QStringLiteral("Dec trip"), local(2023, 12, 1, 0), local(2023, 12, 1, 9)),
        memo(QStringLiteral("May trip morning"), local(2024, 5, 3, 0), local(2024, 5, 3, 8)),
        memo(QStringLiteral("unrelated"), local(2024, 6, 1, 0), local(2024, 6, 1, 8)),
        memo(QStringLiteral("May TRIP evening"), local(2024, 5, 3, 0), local(2024, 5, 3, 20)),
    };
    EXPECT_EQ(contents(MemoSearch::search(memos, QStringLiteral("Trip"))),
              (QStringList{QStringLiteral("May TRIP evening"), QStringLiteral("May trip morning"),
                           QStringLiteral("Dec trip")}));
    EXPECT_TRUE(MemoSearch::search(memos, QString()).isEmpty());
}

TEST(MemoSearchTest, searchStored_readsEveryStoredMemo) {
    testApplication();
    QTemporaryDir dir;
    PlatformPlugins::setCredentialStore(std::make_shared<FakeCredentialStore>());
    HiveService::init(dir.path());
    await(HiveService::addMemo(memo(QStringLiteral("old note"), local(2024, 1, 1, 0), local(2024, 1, 1))));
    await(HiveService::addMemo(memo(QStringLiteral("New Note"), local(2024, 2, 1, 0), local(2024, 2, 1))));
    await(HiveService::addMemo(memo(QStringLiteral("other"), local(2024, 3, 1, 0), local(2024, 3, 1))));
    EXPECT_EQ(contents(MemoSearch::searchStored(QStringLiteral("NOTE"))),
              (QStringList{QStringLiteral("New Note"), QStringLiteral("old note")}));
    HiveService::close();
    PlatformPlugins::reset();
}
