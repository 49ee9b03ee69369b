#include "core/journal/memo_commands.h"

#include "core/box/box_error.h"
#include "core/journal/hive_service.h"
#include "core/journal/local_change_notifier.h"
#include "support/await.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

enum class Command { saveNew, saveEdit, deleteMemo, deleteEvent, secureMedia, unsecureMedia };

// The write made to fail by a file-size limit; the writes before it succeed.
enum class Fail { none, memoWrite, secondMemoWrite, syncTombstone, calendarTombstone };

// What is on disk afterwards: "old" is the memo the command works on, "new" the version an
// edit stores (for a new memo, a memo of its own).
struct Case {
    const char *name;
    Command command;
    Fail fail;
    bool newStored;
    bool oldStored;
    bool oldTombstoned;
    bool eventTombstoned;
    QStringList oldSecuredMedia;
    int changesTold;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

const QString kOld = QStringLiteral("old");
const QString kNew = QStringLiteral("new");
const QString kEvent = QStringLiteral("evt-1");
const QStringList kSecured{QStringLiteral("img:0")};

Memo memo(const QString &id, const QString &content) {
    const DateTime t = DateTime::fromLocal(QDate(2026, 3, 14), QTime(9, 30));
    return Memo(id, t, t, content, t);
}

qint64 fileSize(const QTemporaryDir &dir, const QString &box) {
    return QFileInfo(dir.filePath(box.toLower() + QStringLiteral(".box"))).size();
}

class MemoCommandsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        testApplication();
        journal.init(dir.path());
    }
    void TearDown() override { journal.close(); }

    // Makes `box` the largest file, so that a limit just above it fails only its writes.
    void padBox(const QString &box) {
        for (int i = 0; i < 8; ++i) {
            const QString key = QString(250, QChar(u'a' + i));
            await(box == HiveService::kSyncTombstonesBox ? journal.addTombstone(key)
                                                         : journal.addCalendarTombstone(key));
        }
    }

    // The file-size limit under which the case's failing write is the first to fail.
    qint64 limitFor(Fail fail, const Memo &next) {
        switch (fail) {
            case Fail::none:
                return 0;
            case Fail::memoWrite:
                // Below the smallest frame (8 bytes): the next write to the memo box fails.
                return fileSize(dir, HiveService::kMemosBox) + 5;
            case Fail::secondMemoWrite: {
                // Room for `next` alone, measured with a twin of the same size.
                Memo twin = next;
                twin.id = QStringLiteral("twn");
                const qint64 before = fileSize(dir, HiveService::kMemosBox);
                await(journal.addMemo(twin));
                const qint64 frame = fileSize(dir, HiveService::kMemosBox) - before;
                await(journal.deleteMemo(twin.id));
                return fileSize(dir, HiveService::kMemosBox) + frame + 5;
            }
            case Fail::syncTombstone:
                padBox(HiveService::kSyncTombstonesBox);
                return fileSize(dir, HiveService::kSyncTombstonesBox) + 5;
            case Fail::calendarTombstone:
                padBox(HiveService::kCalendarTombstonesBox);
                return fileSize(dir, HiveService::kCalendarTombstonesBox) + 5;
        }
        return 0;
    }

    QTemporaryDir dir;
    HiveService journal;
    MemoCommands commands{journal};
};

TEST_P(MemoCommandsTest, writesItsStepsInOrder_andFailsWholeAtTheFirstFailingOne) {
    const Case &c = GetParam();
    Memo old = memo(kOld, QStringLiteral("first version"));
    old.imagePaths = {QStringLiteral("memo_images/a.png"), QStringLiteral("memo_images/b.png")};
    old.securedMediaIndices = kSecured;
    if (c.command == Command::deleteEvent) {
        old.calendarEventId = kEvent;
    }
    await(journal.addMemo(old));
    Memo next = memo(kNew, QStringLiteral("second version"));
    if (c.command == Command::saveEdit) {
        next.originId = kOld;
    }

    int changes = 0;
    QObject listener;  // ends the connection with the test
    QObject::connect(&commands.localChanges(), &LocalChangeNotifier::changed, &listener,
                     [&changes] { ++changes; });
    const qint64 limitBytes = limitFor(c.fail, next);
    std::unique_ptr<FileSizeLimit> limit;
    if (limitBytes > 0) {
        for (const QString &box : {HiveService::kMemosBox, HiveService::kSyncTombstonesBox,
                                   HiveService::kCalendarTombstonesBox}) {
            ASSERT_LE(fileSize(dir, box), limitBytes) << qPrintable(box);
        }
        limit = std::make_unique<FileSizeLimit>(limitBytes);
        ASSERT_TRUE(limit->active());
    }

    QFuture<void> command;
    switch (c.command) {
        case Command::saveNew:
            command = commands.saveMemo(next);
            break;
        case Command::saveEdit:
            command = commands.saveMemo(next, kOld);
            break;
        case Command::deleteMemo:
        case Command::deleteEvent:
            command = commands.deleteMemo(old);
            break;
        case Command::secureMedia:
            command =
                commands.setMediaSecured(old, QStringLiteral("img:1"), true).then([](const Memo &) {
                });
            break;
        case Command::unsecureMedia:
            command = commands.setMediaSecured(old, QStringLiteral("img:0"), false)
                          .then([](const Memo &) {});
            break;
    }
    if (c.fail == Fail::none) {
        EXPECT_NO_THROW(await(command));
    } else {
        EXPECT_THROW(await(command), BoxError);
    }
    limit.reset();

    journal.close();
    journal.init(dir.path());
    EXPECT_EQ(journal.getMemoById(kNew).has_value(), c.newStored);
    const std::optional<Memo> storedOld = journal.getMemoById(kOld);
    ASSERT_EQ(storedOld.has_value(), c.oldStored);
    if (storedOld) {
        EXPECT_EQ(storedOld->securedMediaIndices, c.oldSecuredMedia);
    }
    EXPECT_EQ(journal.isTombstoned(kOld), c.oldTombstoned);
    EXPECT_EQ(journal.getCalendarTombstones().contains(kEvent), c.eventTombstoned);
    EXPECT_EQ(changes, c.changesTold);
}

const QStringList kBoth{QStringLiteral("img:0"), QStringLiteral("img:1")};

INSTANTIATE_TEST_SUITE_P(
    Sequences, MemoCommandsTest,
    ::testing::Values(
        // name, command, failing write, new stored, old stored, old tombstoned,
        // event tombstoned, old's secured media, changes told
        Case{"saveNew", Command::saveNew, Fail::none, true, true, false, false, kSecured, 1},
        Case{"saveNew_storeFails", Command::saveNew, Fail::memoWrite, false, true, false, false,
             kSecured, 0},
        Case{"saveEdit", Command::saveEdit, Fail::none, true, false, true, false, {}, 1},
        // Nothing of the edit is kept, and the old version is not tombstoned.
        Case{"saveEdit_storeFails", Command::saveEdit, Fail::memoWrite, false, true, false, false,
             kSecured, 0},
        // Both versions stay, and peers are not told to delete the old one.
        Case{"saveEdit_deleteOldFails", Command::saveEdit, Fail::secondMemoWrite, true, true, false,
             false, kSecured, 1},
        Case{"saveEdit_tombstoneFails",
             Command::saveEdit,
             Fail::syncTombstone,
             true,
             false,
             false,
             false,
             {},
             1},
        Case{"delete", Command::deleteMemo, Fail::none, false, false, true, false, {}, 1},
        // A memo that could not be deleted gets no tombstone: peers would delete it.
        Case{"delete_deleteFails", Command::deleteMemo, Fail::memoWrite, false, true, false, false,
             kSecured, 0},
        Case{"delete_tombstoneFails",
             Command::deleteMemo,
             Fail::syncTombstone,
             false,
             false,
             false,
             false,
             {},
             1},
        Case{"deleteEvent", Command::deleteEvent, Fail::none, false, false, true, true, {}, 1},
        Case{"deleteEvent_deleteFails", Command::deleteEvent, Fail::memoWrite, false, true, false,
             false, kSecured, 0},
        // The sync tombstone comes after the calendar one and is not written.
        Case{"deleteEvent_calendarTombstoneFails",
             Command::deleteEvent,
             Fail::calendarTombstone,
             false,
             false,
             false,
             false,
             {},
             1},
        Case{"secureMedia", Command::secureMedia, Fail::none, false, true, false, false, kBoth, 1},
        Case{"secureMedia_storeFails", Command::secureMedia, Fail::memoWrite, false, true, false,
             false, kSecured, 0},
        Case{
            "unsecureMedia", Command::unsecureMedia, Fail::none, false, true, false, false, {}, 1}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The program's end waits for the commands under way before it lets their object go,
// and a command must still run to its end when the object goes first.
TEST(MemoCommandsLifetimeTest, aCommandEndsAfterItsObjectIsGone_andFinishPendingWaitsForOne) {
    testApplication();
    QTemporaryDir dir;
    HiveService journal;
    journal.init(dir.path());
    await(journal.addMemo(memo(kOld, QStringLiteral("first version"))));

    QFuture<void> edit;
    {
        MemoCommands commands(journal);
        edit = commands.saveMemo(memo(kNew, QStringLiteral("second version")), kOld);
    }
    EXPECT_NO_THROW(await(edit));
    EXPECT_TRUE(journal.getMemoById(kNew).has_value());
    EXPECT_FALSE(journal.getMemoById(kOld).has_value());
    EXPECT_TRUE(journal.isTombstoned(kOld));

    MemoCommands commands(journal);
    const QFuture<void> deletion = commands.deleteMemo(*journal.getMemoById(kNew));
    EXPECT_TRUE(commands.finishPending(10000));
    EXPECT_TRUE(deletion.isFinished());
    EXPECT_TRUE(journal.isTombstoned(kNew));

    journal.close();
}

}  // namespace
