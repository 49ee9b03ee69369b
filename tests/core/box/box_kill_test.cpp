#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

// CI-sized by default; TARNO_BOX_KILL_ROUNDS asks for a soak of that many rounds, however
// long it takes.
constexpr int kRounds = 40;
constexpr qint64 kVersionsPerRound = 10'000'000;
constexpr qint64 kTimeBudgetMs = 60'000;

int roundsWanted() {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("TARNO_BOX_KILL_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 0;
}

// Versions in the box, by key; the content of each memo starts with its version.
QHash<QString, qint64> storedVersions(const QString &dir) {
    BoxStore store(dir);
    store.registerAdapter(std::make_shared<MemoAdapter>());
    Box *box = store.openBox(QStringLiteral("memos"));
    QHash<QString, qint64> out;
    static const QRegularExpression version(QStringLiteral("version (\\d+)"));
    for (const auto &[key, value] : box->entries()) {
        const StoredMemo *memo = value.recordAs<StoredMemo>();
        EXPECT_TRUE(memo);
        if (memo) {
            out.insert(key.toString(), version.match(memo->content()).captured(1).toLongLong());
        }
    }
    return out;
}

// A writer process killed with SIGKILL at random moments, over and over: every write it
// reported done must be in the box afterwards, and the box must always open.
TEST(BoxKill, sigkillAtRandomMoments_losesNoAcknowledgedWrite) {
    testApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);

    QHash<QString, qint64> acknowledged;
    qint64 totalAcks = 0;
    QElapsedTimer budget;
    budget.start();
    const int soakRounds = roundsWanted();
    const int rounds = soakRounds > 0 ? soakRounds : kRounds;
    int round = 0;
    int killsWhileCompacting = 0;
    for (; round < rounds && (soakRounds > 0 || budget.elapsed() < kTimeBudgetMs); ++round) {
        QProcess child;
        child.start(QStringLiteral(TARNO_BOX_CHILD), {QStringLiteral("write"), dir.path(),
                                                      QString::number(round * kVersionsPerRound)});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Most kills land a random moment after the first acknowledgement: on a loaded
        // machine the writer may take longer to start than any fixed delay. Every fourth
        // lands while it starts, in the open that repairs the last round's cut frame.
        if (random.bounded(4) == 0) {
            QThread::msleep(random.bounded(0, 100));
        } else {
            child.waitForReadyRead(10000);
            QThread::msleep(random.bounded(0, 370));
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        // The compaction copy exists only while a compaction runs.
        if (QFile::exists(QDir(dir.path()).filePath(QStringLiteral("memos.boxc")))) {
            ++killsWhileCompacting;
        }

        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        // The last piece may be a line cut by the kill; it was never a whole acknowledgement.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QList<QByteArray> parts = lines[i].split(' ');
            ASSERT_EQ(parts.size(), 2) << lines[i].constData();
            const QString key = QString::fromUtf8(parts[0]);
            acknowledged[key] = std::max(acknowledged.value(key, -1), parts[1].toLongLong());
            ++totalAcks;
        }

        const QHash<QString, qint64> stored = storedVersions(dir.path());
        for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it) {
            ASSERT_TRUE(stored.contains(it.key()))
                << "round " << round << " lost " << qPrintable(it.key());
            ASSERT_GE(stored.value(it.key()), it.value())
                << "round " << round << " key " << qPrintable(it.key());
        }
    }
    EXPECT_GE(round, 10);
    EXPECT_GT(totalAcks, 1000) << "the writer barely ran; the test proves little";
    std::printf(
        "[ kill test ] %d rounds (%d killed while compacting), %lld acknowledged writes, "
        "none lost, %lld ms\n",
        round, killsWhileCompacting, static_cast<long long>(totalAcks),
        static_cast<long long>(budget.elapsed()));
}

}  // namespace
