/*
 * Exercises HiveService against real box files: memos by day, batches, tombstones, and what
 * remains after a failed write. Writes show in memory at once and return a future for the disk, so
 * many tests read before awaiting it and some read again after reopen(). Failures are forced with
 * a file-size limit, and the tests then check that memory, the day index and the change signals
 * were all rolled back. The limit has to be set after the box has its starting content, since it
 * is computed from the current file size.
 */
#include "core/journal/hive_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/memo_change_notifier.h"
#include "core/journal/stored_memo.h"
#include "support/await.h"
#include "support/file_size_limit.h"
#include "support/journal_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

DateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
    return DateTime::fromLocal(QDate(y, mo, d), QTime(h, mi));
}

// Takes the day a memo is filed under and the timestamp it sorts by separately, so tests can vary
// one without the other. The content is derived from the id, which lets a later read tell the
// original from a replacement.
Memo memoAt(const QString &id, const DateTime &date, const DateTime &timestamp) {
    return Memo(id, date, timestamp, QStringLiteral("memo ") + id, timestamp);
}

class HiveServiceTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(HiveServiceTest, memosForDate_comeByTimestampAndFollowEdits) {
    const DateTime day = local(2024, 3, 5, 14);
    // Stored in the reverse of timestamp order, so a read that merely kept insertion order would
    // fail.
    await(hive.addMemo(memoAt(QStringLiteral("nine"), day, local(2024, 3, 5, 9))));
    await(hive.addMemo(memoAt(QStringLiteral("eight"), day, local(2024, 3, 5, 8))));
    await(hive.addMemo(memoAt(QStringLiteral("other"), local(2024, 3, 6), local(2024, 3, 6, 7))));

    auto ids = [](const QList<Memo> &memos) {
        QStringList out;
        for (const Memo &m : memos) {
            out.append(m.id);
        }
        return out;
    };
    EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 5))),
              (QStringList{QStringLiteral("eight"), QStringLiteral("nine")}));

    // Moving a memo to another day and deleting one show in the next read; the moved
    // memo keeps its earlier timestamp, so it sorts first on its new day.
    Memo moved = *hive.getMemoById(QStringLiteral("nine"));
    moved.date = local(2024, 3, 6);
    // Neither this future nor the delete's is awaited: the reads below must already see both
    // changes from memory.
    hive.addMemo(moved);
    hive.deleteMemo(QStringLiteral("eight"));
    EXPECT_TRUE(hive.getMemosForDate(QDate(2024, 3, 5)).isEmpty());
    EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 6))),
              (QStringList{QStringLiteral("nine"), QStringLiteral("other")}));

    // Memos of the same minute: a delete or an edit touches its own memo only.
    for (const char *id : {"a", "b", "c"}) {
        hive.addMemo(memoAt(QString::fromLatin1(id), local(2024, 3, 7), local(2024, 3, 7, 10)));
    }
    hive.deleteMemo(QStringLiteral("b"));
    Memo edited = *hive.getMemoById(QStringLiteral("a"));
    edited.content = QStringLiteral("edited");
    hive.addMemo(edited);
    // All three timestamps are equal, so the order of writing decides: storing "a" again puts it
    // behind "c".
    EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 7))),
              (QStringList{QStringLiteral("c"), QStringLiteral("a")}));

    // Settles the writes above whose futures were dropped; without it the reopened box might lack
    // some of them.
    await(hive.getMemoBox().flush());
    reopen();
    EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 6))),
              (QStringList{QStringLiteral("nine"), QStringLiteral("other")}));
    EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 7))).size(), 2);
    // "nine", "other", "a" and "c"; the two deleted memos must not return from disk.
    EXPECT_EQ(hive.getAllMemos().size(), 4);
}

TEST_F(HiveServiceTest, readsOfAllMemos_leaveOutValuesOfTheMemoBoxThatAreNotMemos) {
    // A genuine memo beside the stray value shows that the filter drops just the stray one, not
    // the whole read.
    await(hive.addMemo(memoAt(QStringLiteral("kept"), local(2024, 3, 5), local(2024, 3, 5))));
    // What a damaged or foreign file may hold: a plain text under a memo's key.
    await(hive.getMemoBox().put(QStringLiteral("stray"), QStringLiteral("not a memo")));

    ASSERT_EQ(hive.getAllMemos().size(), 1);
    const QList<BoxValue> records = hive.getAllMemoRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].recordAs<StoredMemo>()->id(), QStringLiteral("kept"));
}

TEST_F(HiveServiceTest, failedMemoWrite_isReportedToTheCallerAndToTheIndexes) {
    const DateTime t = local(2024, 3, 5, 9);
    await(hive.addMemo(memoAt(QStringLiteral("a"), t, t)));
    int changes = 0;
    QObject listener;  // ends the connection with the test
    // Connected after the first memo is stored, so the count covers the failing write alone.
    QObject::connect(&hive.memoChanges(), &MemoChangeNotifier::memoChanged, &listener,
                     [&changes](const QString &) { ++changes; });
    QStringList warnings;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer. The previous handler must be back in place before
    // the list goes out of scope.
    static QStringList *seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { seen->append(text); });

    // A file-size limit just above the box makes the next memo write fail.
    FileSizeLimit limit(QFileInfo(dir.filePath(QStringLiteral("memos.box"))).size() + 10);
    ASSERT_TRUE(limit.active());
    Memo big = memoAt(QStringLiteral("b"), t, t);
    big.content = QString(500, u'x');
    // The caller chains its own continuation, as the callers of these futures do.
    bool failed = false;
    // On failure the then() step is skipped and onFailed() handles the BoxError, so awaiting the
    // chained future does not throw.
    const QFuture<void> chained =
        hive.addMemo(big).then([] {}).onFailed([&failed](const BoxError &) { failed = true; });
    // Awaited while the limit is still in force; lifting it earlier could let the write succeed.
    await(chained);
    limit.lift();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(failed);
    EXPECT_EQ(changes, 2);  // the write, then its undoing
    EXPECT_FALSE(hive.getMemoById(QStringLiteral("b")));
    // Qt prints this warning when a second continuation replaces the first on one future. Its
    // absence shows that the caller's chain did not displace one set by the service, which would
    // have lost the undoing.
    EXPECT_TRUE(warnings.filter(QStringLiteral("already has a continuation")).isEmpty());
}

TEST_F(HiveServiceTest, addMemos_storesTheBatchInOrder_withTheDayIndexAndOneNotification) {
    // Filed under 5 March first, so the batch has to take it off that day as well as add it to the
    // 6th.
    await(hive.addMemo(memoAt(QStringLiteral("moved"), local(2024, 3, 5), local(2024, 3, 5, 9))));
    QList<QStringList> batches;
    int single = 0;
    QObject listener;  // ends the connections with the test
    QObject::connect(&hive.memoChanges(), &MemoChangeNotifier::memosChanged, &listener,
                     [&batches](const QStringList &ids) { batches.append(ids); });
    QObject::connect(&hive.memoChanges(), &MemoChangeNotifier::memoChanged, &listener,
                     [&single](const QString &) { ++single; });

    // "twice" comes twice: the later version wins, on its own day only.
    const QList<Memo> batch = {
        memoAt(QStringLiteral("moved"), local(2024, 3, 6), local(2024, 3, 6, 9)),
        memoAt(QStringLiteral("twice"), local(2024, 3, 5), local(2024, 3, 5, 8)),
        memoAt(QStringLiteral("new"), local(2024, 3, 6), local(2024, 3, 6, 7)),
        memoAt(QStringLiteral("twice"), local(2024, 3, 7), local(2024, 3, 7, 8)),
    };
    // Kept without awaiting, so that the first check sees only what is in memory.
    const QFuture<void> write = hive.addMemos(batch);

    const auto ids = [](const QList<Memo> &memos) {
        QStringList out;
        for (const Memo &m : memos) {
            out.append(m.id);
        }
        return out;
    };
    const auto check = [&] {
        EXPECT_TRUE(hive.getMemosForDate(QDate(2024, 3, 5)).isEmpty());
        // By timestamp, 07:00 before 09:00, although the batch lists them the other way round.
        EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 6))),
                  (QStringList{QStringLiteral("new"), QStringLiteral("moved")}));
        EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 7))),
                  QStringList{QStringLiteral("twice")});
        // 5 March must be gone: "moved" left it, and the first version of "twice" was replaced by
        // one on the 7th.
        EXPECT_EQ(hive.daysWithMemos(QDate(2024, 3, 1), QDate(2024, 3, 31)),
                  (QSet<QDate>{QDate(2024, 3, 6), QDate(2024, 3, 7)}));
        EXPECT_EQ(hive.getAllMemos().size(), 3);
    };
    check();  // at once, from memory
    // One signal for the whole batch, naming its four entries in order with "twice" repeated,
    // though only three memos are stored.
    EXPECT_EQ(batches, QList<QStringList>{ids(batch)});
    EXPECT_EQ(single, 0);
    await(write);
    reopen();
    check();
}

TEST_F(HiveServiceTest, addMemos_failedWriteOrUnstorableMemo_storesNoneOfTheBatch) {
    const DateTime t = local(2024, 3, 5, 9);
    await(hive.addMemo(memoAt(QStringLiteral("kept"), t, t)));
    QList<QStringList> batches;
    QObject listener;
    QObject::connect(&hive.memoChanges(), &MemoChangeNotifier::memosChanged, &listener,
                     [&batches](const QStringList &ids) { batches.append(ids); });
    Memo replaced = memoAt(QStringLiteral("kept"), local(2024, 3, 6, 9), t);
    replaced.content = QStringLiteral("replaced");
    Memo big = memoAt(QStringLiteral("big"), t, t);
    big.content = QString(500, u'x');

    // A memo the box cannot key fails the call before anything changed.
    Memo unkeyable = memoAt(QString(300, u'k'), t, t);
    // Thrown by the call itself, not delivered through the future. The valid memo comes first in
    // the list, so storing entries one by one until the bad one would show up as changed content.
    EXPECT_THROW(hive.addMemos({replaced, unkeyable}), BoxError);
    EXPECT_TRUE(batches.isEmpty());
    EXPECT_EQ(hive.getMemoById(QStringLiteral("kept"))->content, QStringLiteral("memo kept"));

    // A file-size limit just above the box makes the batch's write fail.
    {
        // Ten bytes of room cannot take the 500-character memo. The enclosing block ends the
        // limit's scope before the final checks.
        FileSizeLimit limit(QFileInfo(dir.filePath(QStringLiteral("memos.box"))).size() + 10);
        ASSERT_TRUE(limit.active());
        bool failed = false;
        await(hive.addMemos({replaced, big}).then([] {}).onFailed([&failed](const BoxError &) {
            failed = true;
        }));
        EXPECT_TRUE(failed);
    }
    const QStringList both{QStringLiteral("kept"), QStringLiteral("big")};
    EXPECT_EQ(batches, (QList<QStringList>{both, both}));  // the write, then its undoing
    EXPECT_FALSE(hive.getMemoById(QStringLiteral("big")));
    // Undoing restores the previous version of a replaced memo rather than removing it; "big" had
    // none and disappears.
    EXPECT_EQ(hive.getMemoById(QStringLiteral("kept"))->content, QStringLiteral("memo kept"));
    // The day index is rolled back too: the replacement had moved "kept" to the 6th.
    EXPECT_EQ(hive.getMemosForDate(QDate(2024, 3, 5)).size(), 1);
    EXPECT_TRUE(hive.getMemosForDate(QDate(2024, 3, 6)).isEmpty());
}

TEST_F(HiveServiceTest, updateMemo_stampsUpdatedAt) {
    const DateTime t = local(2024, 3, 5, 9);
    await(hive.addMemo(memoAt(QStringLiteral("a"), t, t)));
    // A plain addMemo leaves the field empty, so the value found later comes from updateMemo.
    EXPECT_FALSE(hive.getMemoById(QStringLiteral("a"))->updatedAt);
    const DateTime before = DateTime::now();
    await(hive.updateMemo(*hive.getMemoById(QStringLiteral("a"))));
    const auto updated = hive.getMemoById(QStringLiteral("a"))->updatedAt;
    ASSERT_TRUE(updated);
    // Not before, rather than after: both readings of the clock may be equal.
    EXPECT_FALSE(updated->isBefore(before));
    EXPECT_FALSE(updated->isUtc());
}

TEST_F(HiveServiceTest, findMemoByOriginId_prefersOriginThenId) {
    const DateTime t = local(2024, 3, 5, 9);
    Memo edited = memoAt(QStringLiteral("b-second-version"), t, t);
    edited.originId = QStringLiteral("x");
    await(hive.addMemo(edited));
    await(hive.addMemo(memoAt(QStringLiteral("plain"), t, t)));
    // No memo has the id "x", so this match can only come through originId; "plain" has no
    // originId and is found by its own id.
    EXPECT_EQ(hive.findMemoByOriginId(QStringLiteral("x"))->id, QStringLiteral("b-second-version"));
    EXPECT_EQ(hive.findMemoByOriginId(QStringLiteral("plain"))->id, QStringLiteral("plain"));
    EXPECT_FALSE(hive.findMemoByOriginId(QStringLiteral("missing")));
}

TEST_F(HiveServiceTest, deleteMemo_unknownIdWritesNothing) {
    // The future must still finish for an unknown id, and no tombstone may be left for a memo that
    // never existed.
    await(hive.deleteMemo(QStringLiteral("nope")));
    EXPECT_FALSE(hive.isTombstoned(QStringLiteral("nope")));
    EXPECT_TRUE(hive.getAllMemos().isEmpty());
}

TEST_F(HiveServiceTest, tombstones_storeLocalTimeAndExpireAfter30Days) {
    await(hive.addTombstone(QStringLiteral("fresh")));
    EXPECT_TRUE(hive.isTombstoned(QStringLiteral("fresh")));
    const QString text = hive.getAllTombstones().value(QStringLiteral("fresh"));
    ASSERT_TRUE(DateTime::parseIso(text)) << text.toStdString();
    // A trailing Z would mark the text as UTC.
    EXPECT_FALSE(text.endsWith(u'Z'));

    Box &box = *hive.store().box(HiveService::kSyncTombstonesBox);
    const DateTime now = DateTime::now();
    // Written straight to the box, because addTombstone takes no time to backdate. Ages of 31 and
    // 29 days bracket the 30-day limit.
    await(box.put(QStringLiteral("old31"), hive.localTimeText(now.addDays(-31))));
    await(box.put(QStringLiteral("old29"), hive.localTimeText(now.addDays(-29))));
    // A text that does not parse as a time has no age; the cleanup is expected to remove it too.
    await(box.put(QStringLiteral("garbage"), QStringLiteral("yesterday-ish")));
    hive.cleanupOldTombstones();
    await(box.flush());
    const auto left = hive.getAllTombstones().keys();
    EXPECT_EQ(left, (QStringList{QStringLiteral("fresh"), QStringLiteral("old29")}));
}

TEST_F(HiveServiceTest, calendarTombstones_areKeptAsASet) {
    await(hive.addCalendarTombstone(QStringLiteral("evt1")));
    await(hive.addCalendarTombstone(QStringLiteral("evt1")));
    EXPECT_EQ(hive.getCalendarTombstones(), QSet<QString>{QStringLiteral("evt1")});
}
