/*
 * Runs the box command-line tool as a separate process and checks its exit code and standard
 * output. The check cases and the dump test write a hand-made file into a temporary directory and
 * pass its path after a subcommand; the results come back in a ToolRun.
 */
#include "core/box/box_test_util.h"

#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using boxtest::rawFrame;
using boxtest::textKey;
using boxtest::valueFrame;

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

// Waits at most ten seconds. EXPECT is used because ASSERT cannot return from a function that
// yields a value.
ToolRun runTool(const QStringList &args) {
    QProcess tool;
    tool.start(QStringLiteral(TARNO_BOX_TOOL), args);
    EXPECT_TRUE(tool.waitForFinished(10000));
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

struct CheckCase {
    const char *name;
    QByteArray file;
    int exitCode;
};

class TarnoBoxCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(TarnoBoxCheck, check_exitCodeTellsCleanDamagedOrUndecodable_andFileIsUntouched) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("memos.box"));
    boxtest::writeFile(file, GetParam().file);
    const ToolRun run = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out.constData();
    EXPECT_EQ(run.out.count('\n'), 1);
    EXPECT_EQ(boxtest::readFile(file), GetParam().file);
    // The listing shows that the check left no second file beside the one it read.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("memos.box")});
}

const QByteArray kGood = valueFrame("a", 1) + valueFrame("b", 2);

// The torn tail keeps only six bytes of a third frame, so the file ends inside it. The undecodable
// frame carries a correct checksum, so only its value fails, which gives 4 instead of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TarnoBoxCheck,
    testing::Values(CheckCase{"empty", QByteArray(), 0}, CheckCase{"clean", kGood, 0},
                    CheckCase{"tornTail", kGood + valueFrame("c", 3).left(6), 3},
                    CheckCase{
                        "badChecksumMidFile",
                        valueFrame("a", 1) + rawFrame(textKey("x"), false) + valueFrame("b", 2), 3},
                    CheckCase{"undecodable", kGood + rawFrame(textKey("c") + "\x0d"), 4}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TarnoBox, dump_printsLiveEntriesInKeyOrderWithMemoFieldsAndDateTimes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("memos.box"));
    BoxAdapterRegistry registry;
    registry.registerAdapter(std::make_shared<MemoAdapter>());
    const Memo memo = boxtest::fullMemo(QStringLiteral("m1"));
    // File order is z, m1, gone, so the sorted output cannot come from it. The last frame has a
    // key and no value, which removes "gone" and leaves two entries.
    boxtest::writeFile(file,
                       valueFrame("z", 1) +
                           valueFrame("m1", BoxValue::record(0, StoredMemo(memo)), &registry) +
                           valueFrame("gone", 2) + rawFrame(textKey("gone")));

    const ToolRun run = runTool({QStringLiteral("dump"), file});
    ASSERT_EQ(run.exitCode, 0);
    const QJsonArray entries = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0][QStringLiteral("key")].toString(), QStringLiteral("m1"));
    EXPECT_EQ(entries[1][QStringLiteral("key")].toString(), QStringLiteral("z"));
    const QJsonObject m = entries[0][QStringLiteral("value")].toObject();
    EXPECT_EQ(m.size(), 24);
    EXPECT_EQ(m[QStringLiteral("content")].toString(), memo.content);
    EXPECT_EQ(m[QStringLiteral("date")].toString(), memo.date.toIsoString());
    EXPECT_TRUE(m[QStringLiteral("eventEndTime")].toString().endsWith(u'Z'));
    EXPECT_FALSE(m[QStringLiteral("date")].toString().endsWith(u'Z'));
    EXPECT_EQ(m[QStringLiteral("imagePaths")].toArray().size(), 2);
}

TEST(TarnoBox, badArguments_exitWithUsage) {
    // Both a missing and an unknown subcommand give 2, distinct from the codes 3 and 4 of a check.
    EXPECT_EQ(runTool({}).exitCode, 2);
    EXPECT_EQ(runTool({QStringLiteral("repair"), QStringLiteral("x.box")}).exitCode, 2);
}

}  // namespace
