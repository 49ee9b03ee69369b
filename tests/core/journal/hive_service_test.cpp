#include "core/journal/hive_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/memo_change_notifier.h"
#include "support/await.h"
#include "support/file_size_limit.h"
#include "support/journal_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

DateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
    return DateTime::fromLocal(QDate(y, mo, d), QTime(h, mi));
}

Memo memoAt(const QString &id, const DateTime &date, const DateTime &timestamp) {
    return Memo(id, date, timestamp, QStringLiteral("memo ") + id, timestamp);
}

class HiveServiceTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(HiveServiceTest, memosForDate_comeByTimestampAndFollowEdits) {
    const DateTime day = local(2024, 3, 5, 14);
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
    hive.addMemo(moved);
    hive.deleteMemo(QStringLiteral("eight"));
    EXPECT_TRUE(hive.getMemosForDate(QDate(2024, 3, 5)).isEmpty());
    EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 6))),
              (QStringList{QStringLiteral("nine"), QStringLiteral("other")}));

    await(hive.getMemoBox().flush());
    reopen();
    EXPECT_EQ(ids(hive.getMemosForDate(QDate(2024, 3, 6))),
              (QStringList{QStringLiteral("nine"), QStringLiteral("other")}));
    EXPECT_EQ(hive.getAllMemos().size(), 2);
}

TEST_F(HiveServiceTest, readsOfAllMemos_leaveOutValuesOfTheMemoBoxThatAreNotMemos) {
    await(hive.addMemo(memoAt(QStringLiteral("kept"), local(2024, 3, 5), local(2024, 3, 5))));
    // What a damaged or foreign file may hold: a plain text under a memo's key.
    await(hive.getMemoBox().put(QStringLiteral("stray"), QStringLiteral("not a memo")));

    ASSERT_EQ(hive.getAllMemos().size(), 1);
    const QList<BoxValue> records = hive.getAllMemoRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].recordAs<Memo>()->id, QStringLiteral("kept"));
}

TEST_F(HiveServiceTest, failedMemoWrite_isReportedToTheCallerAndToTheIndexes) {
    const DateTime t = local(2024, 3, 5, 9);
    await(hive.addMemo(memoAt(QStringLiteral("a"), t, t)));
    int changes = 0;
    QObject listener;  // ends the connection with the test
    QObject::connect(&hive.memoChanges(), &MemoChangeNotifier::memoChanged, &listener,
                     [&changes](const QString &) { ++changes; });
    QStringList warnings;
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
    const QFuture<void> chained =
        hive.addMemo(big).then([] {}).onFailed([&failed](const BoxError &) { failed = true; });
    await(chained);
    limit.lift();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(failed);
    EXPECT_EQ(changes, 2);  // the write, then its undoing
    EXPECT_FALSE(hive.getMemoById(QStringLiteral("b")));
    EXPECT_TRUE(warnings.filter(QStringLiteral("already has a continuation")).isEmpty());
}

TEST_F(HiveServiceTest, updateMemo_stampsUpdatedAt) {
    const DateTime t = local(2024, 3, 5, 9);
    await(hive.addMemo(memoAt(QStringLiteral("a"), t, t)));
    EXPECT_FALSE(hive.getMemoById(QStringLiteral("a"))->updatedAt);
    const DateTime before = DateTime::now();
    await(hive.updateMemo(*hive.getMemoById(QStringLiteral("a"))));
    const auto updated = hive.getMemoById(QStringLiteral("a"))->updatedAt;
    ASSERT_TRUE(updated);
    EXPECT_FALSE(updated->isBefore(before));
    EXPECT_FALSE(updated->isUtc());
}

TEST_F(HiveServiceTest, findMemoByOriginId_prefersOriginThenId) {
    const DateTime t = local(2024, 3, 5, 9);
    Memo edited = memoAt(QStringLiteral("b-second-version"), t, t);
    edited.originId = QStringLiteral("x");
    await(hive.addMemo(edited));
    await(hive.addMemo(memoAt(QStringLiteral("plain"), t, t)));
    EXPECT_EQ(hive.findMemoByOriginId(QStringLiteral("x"))->id, QStringLiteral("b-second-version"));
    EXPECT_EQ(hive.findMemoByOriginId(QStringLiteral("plain"))->id, QStringLiteral("plain"));
    EXPECT_FALSE(hive.findMemoByOriginId(QStringLiteral("missing")));
}

TEST_F(HiveServiceTest, deleteMemo_unknownIdWritesNothing) {
    await(hive.deleteMemo(QStringLiteral("nope")));
    EXPECT_FALSE(hive.isTombstoned(QStringLiteral("nope")));
    EXPECT_TRUE(hive.getAllMemos().isEmpty());
}

TEST_F(HiveServiceTest, tombstones_storeLocalTimeAndExpireAfter30Days) {
    await(hive.addTombstone(QStringLiteral("fresh")));
    EXPECT_TRUE(hive.isTombstoned(QStringLiteral("fresh")));
    const QString text = hive.getAllTombstones().value(QStringLiteral("fresh"));
    ASSERT_TRUE(DateTime::parseIso(text)) << text.toStdString();
    EXPECT_FALSE(text.endsWith(u'Z'));

    Box &box = *hive.store().box(HiveService::kSyncTombstonesBox);
    const DateTime now = DateTime::now();
    await(box.put(QStringLiteral("old31"), hive.localTimeText(now.addDays(-31))));
    await(box.put(QStringLiteral("old29"), hive.localTimeText(now.addDays(-29))));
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
