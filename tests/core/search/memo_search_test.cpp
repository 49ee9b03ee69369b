/*
 * Checks memo search at three levels: the ranges matched within one text, the in-memory index, and
 * the service that keeps an index in step with the journal's box. Stored records enter the index
 * by `reset`, or in steps through `startReset`, `add` and `indexMore`, while `apply` carries
 * single changes. The service tests write through HiveService or straight into its box, then
 * compare the contents found. Several of them search, write or close while the index is still
 * being built, since the final answer must match the memos as they are last.
 */
#include "core/search/memo_search.h"
#include "core/search/memo_search_index.h"
#include "core/search/memo_search_service.h"

#include "core/box/box.h"
#include "core/journal/hive_service.h"
#include "core/security/secured_markers.h"
#include "support/await.h"
#include "support/stored_record.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct MatchCase {
    const char *name;
    QString text;
    QString query;
    // Half-open offsets into the searchable form of the text, where a secured value takes one
    // place: in "pin {{SECURED:0}} pin" the second "pin" is {6, 9}.
    std::vector<std::pair<qsizetype, qsizetype>> ranges;  // empty: no match
};

class MemoSearchMatchTest : public ::testing::TestWithParam<MatchCase> {};

}  // namespace

TEST_P(MemoSearchMatchTest, findsAndRangesAgree) {
    const MatchCase &c = GetParam();
    // Search sees a secured value as one character no query holds.
    const QString searched = SecuredMarkers::searchable(c.text);
    std::vector<std::pair<qsizetype, qsizetype>> actual;
    // Turned into pairs so that the whole list can be compared at once.
    for (const TextRange &r : MemoSearch::matchRanges(searched, c.query)) {
        actual.emplace_back(r.start, r.end);
    }
    EXPECT_EQ(actual, c.ranges);
    // The reference: lower-case both sides and look for the substring. The index
    // finds the memo exactly then, with texts indexed before and after it.
    const bool expected = !c.query.isEmpty() && searched.toLower().contains(c.query.toLower());
    // Tests the table itself: a case whose ranges disagree with plain lower-casing fails here.
    EXPECT_EQ(!c.ranges.empty(), expected);
    const DateTime at = DateTime::fromLocal(QDate(2024, 1, 1), QTime(9, 0));
    const auto record = [&](const QString &content) {
        return storedRecord(Memo(Memo::newId(), at, at, content, at));
    };
    MemoSearchIndex index;
    index.reset(
        {record(QStringLiteral("before")), record(c.text), record(QStringLiteral("after"))});
    const MemoSearchHits hits = index.search(c.query);
    EXPECT_EQ(hits.size(), expected ? 1 : 0);
    // EXPECT lets the test go on after a failure, so the hit is read only if there is one.
    if (expected && !hits.isEmpty()) {
        // The hit carries the content as stored, marker included, not the searchable form.
        EXPECT_EQ(hits[0].content, c.text);
    }
}

// The scan resumes where a match ended, so "aaaa" gives {0, 2} and {2, 4} but not {1, 3}. In
// "#tripod and #trip" the second tag starts at 12, after seven characters, a space, "and" and
// another space.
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
        MatchCase{"securedMarkerNeverMatches",
                  QStringLiteral("pin {{SECURED:0}}"),
                  QStringLiteral("secured"),
                  {}},
        MatchCase{"textAroundASecuredValue",
                  QStringLiteral("pin {{SECURED:0}} pin"),
                  QStringLiteral("pin"),
                  {{0, 3}, {6, 9}}},
        MatchCase{"asciiTextNonAsciiQuery", QStringLiteral("plain text"), QStringLiteral("é"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

DateTime local(int y, int mo, int d, int h = 12, int mi = 0) {
    return DateTime::fromLocal(QDate(y, mo, d), QTime(h, mi));
}

// The timestamp fills both the second and the last date, and a new id is taken on each call, so
// memos with equal content stay separate.
Memo memo(const QString &content, const DateTime &day, const DateTime &timestamp) {
    return Memo(Memo::newId(), day, timestamp, content, timestamp);
}

// Keeps the order of the hits, which the ordering tests compare; whether the answer was partial is
// lost.
QStringList contents(const MemoSearchHits &hits) {
    QStringList out;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        out << hits[i].content;
    }
    return out;
}

}  // namespace

class MemoSearchServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        journal.init(dir.path());
    }
    // Runs before the members are destroyed, so the box is closed before `dir` deletes its files.
    void TearDown() override { journal.close(); }
    QStringList find(const QString &query) { return contents(await(service.search(query))); }

    // The order matters: `service` is built from `journal`, and destruction runs in reverse, so
    // the directory goes last.
    QTemporaryDir dir;
    HiveService journal;
    MemoSearchService service{journal};
};

TEST_F(MemoSearchServiceTest, search_ordersNewestDayFirst_thenNewestTime) {
    await(journal.addMemo(
        memo(QStringLiteral("Dec trip"), local(2023, 12, 1, 0), local(2023, 12, 1, 9))));
    await(journal.addMemo(
        memo(QStringLiteral("May trip morning"), local(2024, 5, 3, 0), local(2024, 5, 3, 8))));
    await(journal.addMemo(
        memo(QStringLiteral("unrelated"), local(2024, 6, 1, 0), local(2024, 6, 1, 8))));
    await(journal.addMemo(
        memo(QStringLiteral("May TRIP evening"), local(2024, 5, 3, 0), local(2024, 5, 3, 20))));
    // The memos were added out of order. Both of 3 May come before December, 20:00 before 08:00;
    // "unrelated" has the newest day but does not match.
    EXPECT_EQ(find(QStringLiteral("Trip")),
              (QStringList{QStringLiteral("May TRIP evening"), QStringLiteral("May trip morning"),
                           QStringLiteral("Dec trip")}));
    // An empty query finds nothing, rather than all memos.
    EXPECT_TRUE(find(QString()).isEmpty());
}

TEST_F(MemoSearchServiceTest, search_seesMemosAddedChangedAndDeletedSinceTheLastQuery) {
    const Memo first = memo(QStringLiteral("Seoul notes"), local(2024, 1, 1, 0), local(2024, 1, 1));
    await(journal.addMemo(first));
    await(journal.addMemo(memo(QStringLiteral("other"), local(2024, 3, 1, 0), local(2024, 3, 1))));
    EXPECT_EQ(find(QStringLiteral("NOTES")), QStringList{QStringLiteral("Seoul notes")});

    // The copy keeps the id, so adding it replaces the first memo instead of storing a second.
    Memo changed = first;
    changed.content = QStringLiteral("Busan");
    await(journal.addMemo(changed));
    await(journal.addMemo(
        memo(QStringLiteral("new notes"), local(2024, 2, 1, 0), local(2024, 2, 1))));
    // The edited memo no longer holds "notes"; finding it here would mean its old text was still
    // indexed.
    EXPECT_EQ(find(QStringLiteral("notes")), QStringList{QStringLiteral("new notes")});
    EXPECT_EQ(find(QStringLiteral("busan")), QStringList{QStringLiteral("Busan")});

    await(journal.deleteMemo(changed.id));
    EXPECT_TRUE(find(QStringLiteral("busan")).isEmpty());
    // The two memos left, "other" and "new notes", both contain an o.
    EXPECT_EQ(find(QStringLiteral("o")).size(), 2);
}

TEST_F(MemoSearchServiceTest, search_afterTheBoxIsReopened_startsFromItsMemos) {
    await(journal.addMemo(
        memo(QStringLiteral("kept notes"), local(2024, 1, 1, 0), local(2024, 1, 1))));
    // This query makes the service index the first box, so entries kept past the close would show
    // up in the next answers.
    EXPECT_EQ(find(QStringLiteral("notes")), QStringList{QStringLiteral("kept notes")});
    journal.close();
    QTemporaryDir other;
    journal.init(other.path());
    await(journal.addMemo(
        memo(QStringLiteral("other notes"), local(2024, 2, 1, 0), local(2024, 2, 1))));
    EXPECT_EQ(find(QStringLiteral("notes")), QStringList{QStringLiteral("other notes")});
    // Closed before `other` goes out of scope and removes its directory.
    journal.close();
    journal.init(dir.path());
    EXPECT_EQ(find(QStringLiteral("notes")), QStringList{QStringLiteral("kept notes")});
}

// A box large enough that the index takes several steps to build: the first query
// answers at once from the part built so far, then in full.
TEST_F(MemoSearchServiceTest, search_whileTheIndexBuilds_answersPartlyThenInFull) {
    const DateTime at = local(2024, 1, 1);
    QList<std::pair<BoxKey, BoxValue>> batch;
    // Indexes 0, 1000, up to 11000 make 12 needles. Times rise by a second per memo, so "needle
    // 11000" is the newest and must come first.
    for (int i = 0; i < 12000; ++i) {
        const QString content =
            i % 1000 == 0 ? QStringLiteral("needle %1").arg(i) : QStringLiteral("filler");
        const Memo m(Memo::newId(), at, at.addSecs(i), content, at);
        batch.append({m.id, storedRecord(m)});
    }
    await(journal.getMemoBox().putAll(batch));
    for (const auto answers :
         {MemoSearchService::Answers::partialFirst, MemoSearchService::Answers::fullOnly}) {
        // Reopening makes the service build its index anew; without it the second mode would meet
        // the index completed for the first.
        journal.close();
        journal.init(dir.path());
        QFuture<MemoSearchHits> search = service.search(QStringLiteral("NEEDLE"), answers);
        await(search);
        // With partialFirst the future holds two results, and the complete one comes last.
        const MemoSearchHits full = search.results().constLast();
        EXPECT_FALSE(full.isPartial());
        const QStringList found = contents(full);
        EXPECT_EQ(found.size(), 12);
        EXPECT_EQ(found.first(), QStringLiteral("needle 11000"));
        if (answers == MemoSearchService::Answers::fullOnly) {
            EXPECT_EQ(search.resultCount(), 1);
            continue;
        }
        ASSERT_EQ(search.resultCount(), 2);
        const MemoSearchHits partial = search.resultAt(0);
        EXPECT_TRUE(partial.isPartial());
        // How much was indexed by the first answer is not fixed, so the partial hits are checked
        // to be among the full ones, not counted.
        for (const QString &content : contents(partial)) {
            EXPECT_TRUE(found.contains(content)) << content.toStdString();
        }
    }
}

namespace {

// Stores `count` memos "note <n>" straight into the box, which tells no index: for a
// box opened with them.
QHash<QString, QString> storeNotes(HiveService &journal, int count) {
    const DateTime at = local(2024, 1, 1);
    QHash<QString, QString> stored;
    QList<std::pair<BoxKey, BoxValue>> batch;
    for (int i = 0; i < count; ++i) {
        const Memo m(Memo::newId(), at, at.addSecs(i), QStringLiteral("note %1").arg(i), at);
        batch.append({m.id, storedRecord(m)});
        stored.insert(m.id, m.content);
    }
    await(journal.getMemoBox().putAll(batch));
    return stored;
}

// The contents `found` holds beyond `expected` (+) and lacks of it (-), counting each
// copy: empty when they agree.
std::string difference(const QStringList &found, const QStringList &expected) {
    QHash<QString, int> counts;
    for (const QString &content : found) {
        ++counts[content];
    }
    for (const QString &content : expected) {
        --counts[content];
    }
    QStringList out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() != 0) {
            // The content is filled in last, so a percent sign inside it is not taken for a
            // placeholder.
            out << QStringLiteral("%1%2 %3")
                       .arg(it.value() > 0 ? u'+' : u'-')
                       .arg(std::abs(it.value()))
                       .arg(it.key());
        }
    }
    // QHash has no fixed order; sorting keeps the message the same for the same difference.
    out.sort();
    return out.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

// The box is handed to the index a slice per turn of the event loop. Memos added,
// edited and deleted between slices, on both sides of the slice being taken, must be
// in the complete index once each, as they are last.
TEST_F(MemoSearchServiceTest, search_whileTheBoxIsHandedOverInSlices_findsEveryMemoOnceAsItIsNow) {
    QHash<QString, QString> expected = storeNotes(journal, 12000);
    QFuture<MemoSearchHits> first =
        service.search(QStringLiteral("note"), MemoSearchService::Answers::partialFirst);
    // Confirms that the index is still incomplete when the writes begin; otherwise the rest would
    // not test the hand-over.
    ASSERT_TRUE(first.resultAt(0).isPartial());

    // The seed repeats the numbers drawn, but not the memos picked, as the order of the hash's
    // keys can differ between runs.
    QRandomGenerator rng(11);
    QList<QFuture<void>> writes;
    const DateTime at = local(2024, 6, 1);
    for (int round = 0; round < 10; ++round) {
        // A round makes ten edits, ten deletions and ten additions, so after ten rounds `expected`
        // again holds 12000 memos.
        for (int i = 0; i < 30; ++i) {
            // Read again for each step because the map has changed since; a deleted memo's id
            // cannot be picked, so the lookup for an edit has a memo to return.
            const QStringList ids = expected.keys();
            const QString id = ids[rng.bounded(ids.size())];
            switch (i % 3) {
                case 0: {
                    Memo edited = *journal.getMemoById(id);
                    // Two writes to one memo without waiting between them: the index must end with
                    // the second, which is the content put into `expected`.
                    for (int edit = 0; edit < 2; ++edit) {
                        // Still contains "note", so the final query covers edited memos too; id,
                        // round and edit number make the text unique.
                        edited.content =
                            QStringLiteral("note %1 edit %2.%3").arg(id).arg(round).arg(edit);
                        writes.append(journal.addMemo(edited));
                    }
                    expected.insert(id, edited.content);
                    break;
                }
                case 1:
                    writes.append(journal.deleteMemo(id));
                    expected.remove(id);
                    break;
                default: {
                    const Memo added(Memo::newId(), at, at.addSecs(round * 100 + i),
                                     QStringLiteral("note added %1.%2").arg(round).arg(i), at);
                    writes.append(journal.addMemo(added));
                    expected.insert(added.id, added.content);
                }
            }
        }
        // Lets the event loop run between groups of writes, so that the hand-over can move on and
        // later changes fall on another part of the box.
        QCoreApplication::processEvents();
    }
    // The comparison needs all writes finished, since `expected` already includes them.
    for (const QFuture<void> &write : writes) {
        await(write);
    }
    await(first);
    EXPECT_FALSE(first.results().constLast().isPartial());
    EXPECT_EQ(difference(find(QStringLiteral("note")), expected.values()), "");
}

// Closing the box while it is being handed over stops the hand-over; the next box
// searched is indexed from its own memos only, and so is the first box reopened.
TEST_F(MemoSearchServiceTest, search_whenTheBoxIsClosedWhileHandedOver_startsAgainFromTheOpenBox) {
    const QHash<QString, QString> first = storeNotes(journal, 12000);
    QFuture<MemoSearchHits> early = service.search(QStringLiteral("note"));
    // Gives the hand-over a chance to run before the box is closed under it.
    QCoreApplication::processEvents();
    journal.close();

    QTemporaryDir other;
    journal.init(other.path());
    await(journal.addMemo(
        memo(QStringLiteral("other note"), local(2024, 2, 1, 0), local(2024, 2, 1))));
    EXPECT_EQ(find(QStringLiteral("note")), QStringList{QStringLiteral("other note")});
    // A query left waiting is answered from the box searched next.
    EXPECT_EQ(contents(await(early)), QStringList{QStringLiteral("other note")});

    journal.close();
    journal.init(dir.path());
    // The reopened box must be indexed in full: nothing lost from the interrupted hand-over, and
    // nothing brought along from the other box.
    EXPECT_EQ(difference(find(QStringLiteral("note")), first.values()), "");
}

TEST(MemoSearchIndexTest, buildInSteps_answersFromTheIndexedPart_andChangesWinOverTheSnapshot) {
    const DateTime at = DateTime::fromLocal(QDate(2024, 1, 1), QTime(9, 0));
    // Fixed ids let `apply` address a memo the index already knows or has yet to receive; the
    // minute decides its place among the hits.
    const auto make = [&](const char *id, const char *content, int minute) {
        return Memo(QString::fromLatin1(id), at, at.addSecs(minute * 60),
                    QString::fromLatin1(content), at);
    };
    const Memo a = make("a", "trip one", 1);
    Memo b = make("b", "trip two", 2);
    const Memo c = make("c", "trip three", 3);
    const Memo d = make("d", "other", 4);
    const Memo e = make("e", "trip four", 5);
    MemoSearchIndex index;
    index.startReset();
    // The flag says whether this is the last of the snapshot: false here, true for the second
    // batch.
    index.add({storedRecord(a), storedRecord(b)}, false);
    EXPECT_FALSE(index.isComplete());
    EXPECT_TRUE(index.search(QStringLiteral("trip")).isPartial());
    // The records are handed over but not indexed yet, so the answer is empty as well as partial.
    EXPECT_TRUE(index.search(QStringLiteral("trip")).isEmpty());
    // One record is indexed and b is still waiting, so the result is false; it turns true once all
    // records given so far are indexed.
    EXPECT_FALSE(index.indexMore(1));
    EXPECT_EQ(contents(index.search(QStringLiteral("trip"))), QStringList{a.content});

    // Changes while the build goes on: to memos not indexed yet, and a new one.
    b.content = QStringLiteral("walk");
    index.apply(b.id, storedRecord(b));
    // Removes c before its record has been handed over. The index has to remember that, as the
    // second batch still brings the old record.
    index.apply(c.id, std::nullopt);
    index.apply(e.id, storedRecord(e));
    // Every record given is indexed, but more are to come.
    EXPECT_TRUE(index.indexMore(10));
    EXPECT_FALSE(index.isComplete());
    EXPECT_TRUE(index.search(QStringLiteral("trip")).isPartial());
    // The snapshot was taken before the changes, so it still holds c; the removal must win over
    // it.
    index.add({storedRecord(c), storedRecord(d)}, true);
    EXPECT_TRUE(index.indexMore(10));
    EXPECT_TRUE(index.isComplete());
    const MemoSearchHits full = index.search(QStringLiteral("trip"));
    EXPECT_FALSE(full.isPartial());
    // e at minute 5 comes before a at minute 1. b now says "walk" and c is gone, so neither
    // matches.
    EXPECT_EQ(contents(full), (QStringList{e.content, a.content}));
    // a, b, d and e.
    EXPECT_EQ(index.size(), 4);
    EXPECT_EQ(contents(index.search(QStringLiteral("walk"))), QStringList{b.content});
}

TEST(MemoSearchIndexTest, apply_replacesAndDropsTexts_throughCompaction) {
    const DateTime at = DateTime::fromLocal(QDate(2024, 1, 1), QTime(9, 0));
    // Not part of the reset below, so the first `apply` adds this memo and the later ones replace
    // its text.
    Memo busy(QStringLiteral("busy"), at, at, QString(), at);
    Memo quiet(QStringLiteral("quiet"), at, at.addSecs(60), QStringLiteral("Quiet note"), at);
    MemoSearchIndex index;
    index.reset({storedRecord(quiet)});
    // Enough rewrites of one long memo that the entries of its gone texts outnumber the
    // live ones many times over, so the index is compacted on the way.
    for (int round = 0; round < 300; ++round) {
        // About a thousand characters per round, so 300 rounds pass some 300,000 through the index
        // while one such text is live.
        busy.content = QStringLiteral("Round %1 ").arg(round) + QString(1000, u'x');
        index.apply(busy.id, storedRecord(busy));
    }
    EXPECT_EQ(index.size(), 2);
    EXPECT_EQ(contents(index.search(QStringLiteral("round 299 "))), QStringList{busy.content});
    // This text was replaced in the last round; a hit would come from an entry that should be
    // gone.
    EXPECT_TRUE(index.search(QStringLiteral("round 298 ")).isEmpty());
    EXPECT_EQ(contents(index.search(QStringLiteral("X"))), (QStringList{busy.content}));
    index.apply(busy.id, std::nullopt);
    EXPECT_EQ(index.size(), 1);
    EXPECT_TRUE(index.search(QStringLiteral("x")).isEmpty());
    EXPECT_EQ(contents(index.search(QStringLiteral("QUIET"))), QStringList{quiet.content});

    // Texts are scanned one after another, but a match across two memos is no match.
    index.reset({storedRecord(quiet), storedRecord(busy)});
    // "Quiet note" is directly followed by "Round 299", so joining the folded texts without a
    // boundary would produce "noteround".
    EXPECT_TRUE(index.search(QStringLiteral("noteround")).isEmpty());
    EXPECT_EQ(index.search(QStringLiteral("note")).size(), 1);
}

namespace {

struct IndexCase {
    const char *name;
    QStringList texts;  // indexed in this order, each a minute after the one before
    QString query;
    QStringList found;  // newest first
};

class MemoSearchIndexCaseTest : public ::testing::TestWithParam<IndexCase> {};

}  // namespace

// Texts of Latin-1 and caseless scripts are searched in the record, folded while
// compared; the others through a folded copy. Both must find what QString::toLower
// finds, and never a match that runs from one memo into the next.
TEST_P(MemoSearchIndexCaseTest, search_findsTheFoldedQueryInEitherKindOfText) {
    const IndexCase &c = GetParam();
    const DateTime at = DateTime::fromLocal(QDate(2024, 1, 1), QTime(9, 0));
    QList<BoxValue> records;
    for (qsizetype i = 0; i < c.texts.size(); ++i) {
        // A later text gets a later time, so the expected hits run against the order of `texts`.
        records << storedRecord(Memo(Memo::newId(), at, at.addSecs(60 * i), c.texts[i], at));
    }
    MemoSearchIndex index;
    index.reset(records);
    EXPECT_EQ(contents(index.search(c.query)), c.found);
}

// The boundary cases place the query's letters at the end of one text and the start of the next:
// "abC" and "Def" must not give "cd". In "anchorTooNearTheEnd" the T closes "abT", leaving no room
// for a two-letter match. The dotless ı is a letter of its own, so searching for it must find
// "plaıin" but not "plain".
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoSearchIndexCaseTest,
    ::testing::Values(
        IndexCase{"latin1Capitals",
                  {QStringLiteral("ÉCOLE du soir"), QStringLiteral("ecole")},
                  QStringLiteral("école"),
                  {QStringLiteral("ÉCOLE du soir")}},
        IndexCase{"latin1QueryInCapitals",
                  {QStringLiteral("à l'école")},
                  QStringLiteral("ÉCOLE"),
                  {QStringLiteral("à l'école")}},
        IndexCase{"greekCapitals",
                  {QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("sofia")},
                  QStringLiteral("σοφια"),
                  {QStringLiteral("ΣΟΦΙΑ")}},
        IndexCase{"cyrillicBesideLatin1",
                  {QStringLiteral("Café ПРИВЕТ"), QStringLiteral("привет")},
                  QStringLiteral("привет"),
                  {QStringLiteral("привет"), QStringLiteral("Café ПРИВЕТ")}},
        IndexCase{"latinQueryInACopiedText",
                  {QStringLiteral("CAFÉ Σ"), QStringLiteral("café")},
                  QStringLiteral("CAFÉ"),
                  {QStringLiteral("café"), QStringLiteral("CAFÉ Σ")}},
        IndexCase{"securedValueIsNotSearched",
                  {QStringLiteral("PIN {{SECURED:0}}"), QStringLiteral("secured pin")},
                  QStringLiteral("secured"),
                  {QStringLiteral("secured pin")}},
        IndexCase{"textAroundASecuredValue",
                  {QStringLiteral("PIN {{SECURED:0}}"), QStringLiteral("pin")},
                  QStringLiteral("pin"),
                  {QStringLiteral("pin"), QStringLiteral("PIN {{SECURED:0}}")}},
        // The anchor's capital and lower case both occur before the match.
        IndexCase{"asciiCapitalsAndLowerCaseMixed",
                  {QStringLiteral("Tap tip TRIP"), QStringLiteral("tRiP"), QStringLiteral("trap")},
                  QStringLiteral("Trip"),
                  {QStringLiteral("tRiP"), QStringLiteral("Tap tip TRIP")}},
        IndexCase{"anchorTooNearTheEnd",
                  {QStringLiteral("abT"), QStringLiteral("ta")},
                  QStringLiteral("ta"),
                  {QStringLiteral("ta")}},
        IndexCase{"caselessScript",
                  {QStringLiteral("오늘 회의"), QStringLiteral("회식")},
                  QStringLiteral("회의"),
                  {QStringLiteral("오늘 회의")}},
        IndexCase{"neverAcrossTwoRecordTexts",
                  {QStringLiteral("abC"), QStringLiteral("Def")},
                  QStringLiteral("cd"),
                  {}},
        IndexCase{"neverAcrossTwoCopiedTexts",
                  {QStringLiteral("ΣΟΦ"), QStringLiteral("ΙΑ")},
                  QStringLiteral("φι"),
                  {}},
        IndexCase{"neverAcrossKinds",
                  {QStringLiteral("abc"), QStringLiteral("ΣΟΦ"), QStringLiteral("def")},
                  QStringLiteral("cσ"),
                  {}},
        IndexCase{"queryOutsideTheTableMissesRecordTexts",
                  {QStringLiteral("plain"), QStringLiteral("plaıin")},
                  QStringLiteral("ı"),
                  {QStringLiteral("plaıin")}}),
    [](const auto &info) { return std::string(info.param.name); });

// Edits move a memo between a text searched in its record and a folded copy of its
// own; removals take either away, and compaction keeps the rest findable.
TEST(MemoSearchIndexTest, apply_movesMemosBetweenRecordTextsAndCopies_throughCompaction) {
    const DateTime at = DateTime::fromLocal(QDate(2024, 1, 1), QTime(9, 0));
    // A minute newer than the other two, so this memo comes first whenever it matches along with
    // them.
    Memo moving(QStringLiteral("moving"), at, at.addSecs(60), QStringLiteral("ΣΟΦΙΑ"), at);
    const Memo latin(QStringLiteral("latin"), at, at, QStringLiteral("Sofia école"), at);
    const Memo greek(QStringLiteral("greek"), at, at, QStringLiteral("ΣΟΦΙΑ école"), at);
    MemoSearchIndex index;
    index.reset({storedRecord(latin), storedRecord(greek), storedRecord(moving)});
    EXPECT_EQ(contents(index.search(QStringLiteral("σοφια"))),
              (QStringList{moving.content, greek.content}));

    // Greek becomes plain Latin text, so the folded copy made for the old content must stop
    // matching while the new text is found in the record.
    moving.content = QStringLiteral("Sofia");
    index.apply(moving.id, storedRecord(moving));
    EXPECT_EQ(contents(index.search(QStringLiteral("σοφια"))), QStringList{greek.content});
    EXPECT_EQ(contents(index.search(QStringLiteral("SOFIA"))),
              (QStringList{moving.content, latin.content}));

    // Enough edits, between kinds and within them, that gone entries outnumber the live
    // ones many times over.
    for (int round = 0; round < 2000; ++round) {
        // Rounds divisible by 3 contain Σ and need a folded copy; the others do not. So rounds 0
        // to 1 and 2 to 3 change the kind, while 1 to 2 stays within it.
        moving.content =
            (round % 3 == 0 ? QStringLiteral("Σ round %1") : QStringLiteral("Round %1")).arg(round);
        index.apply(moving.id, storedRecord(moving));
    }
    EXPECT_EQ(index.size(), 3);
    EXPECT_EQ(contents(index.search(QStringLiteral("round 1999"))), QStringList{moving.content});
    // 1998 is divisible by 3, so the last text replaced was a folded copy, while the live one,
    // round 1999, is searched in its record.
    EXPECT_TRUE(index.search(QStringLiteral("round 1998")).isEmpty());
    // Both memos have the same day and time; the expected order is the one they had in the reset.
    EXPECT_EQ(contents(index.search(QStringLiteral("ÉCOLE"))),
              (QStringList{latin.content, greek.content}));

    // The letters of a removed text still occur in the other kind of text.
    index.apply(greek.id, std::nullopt);
    EXPECT_EQ(contents(index.search(QStringLiteral("école"))), QStringList{latin.content});
    // `greek` is gone and `moving` now reads "Round 1999", so no live text holds the word.
    EXPECT_TRUE(index.search(QStringLiteral("σοφια")).isEmpty());
    index.apply(latin.id, std::nullopt);
    EXPECT_TRUE(index.search(QStringLiteral("école")).isEmpty());
    EXPECT_EQ(index.size(), 1);
    // Mixes Greek with an accented Latin letter, so a Latin query must be found in a folded copy,
    // and in an index from which the other memos were removed.
    moving.content = QStringLiteral("ΣΟΦΙΑ école");
    index.apply(moving.id, storedRecord(moving));
    EXPECT_EQ(contents(index.search(QStringLiteral("École"))), QStringList{moving.content});
}
