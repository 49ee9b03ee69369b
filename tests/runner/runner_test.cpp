// Runs the real tarno program as a user would start it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment environment() {
    // A runtime directory of its own keeps Qt's start-up notices off stderr.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("TARNO_DATA_DIR"));
    return env;
}

struct RunResult {
    int exitCode;
    QString out;
    QString err;
};

RunResult runTarno(const QStringList &arguments, const QProcessEnvironment &env = environment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARNO_BINARY), arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(Runner, versionAndHelp_answerWithoutWindow) {
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    const RunResult version = runTarno({QStringLiteral("--version")}, env);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("tarno "))) << version.out.toStdString();
    const RunResult help = runTarno({QStringLiteral("--help")}, env);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--data-dir"))) << help.out.toStdString();
}

TEST(Runner, dataDirInUse_failsWithOneLine) {
    QTemporaryDir dir;
    QProcess first;
    first.setProcessEnvironment(environment());
    first.start(QStringLiteral(TARNO_BINARY), {QStringLiteral("--data-dir"), dir.path()});
    ASSERT_TRUE(first.waitForStarted());
    // The first instance holds the lock once its memo box is open.
    const QString lock = QDir(dir.path()).filePath(QStringLiteral("memos.lock"));
    for (int i = 0; i < 300 && !QFile::exists(lock); ++i) {
        first.waitForFinished(50);
    }
    ASSERT_TRUE(QFile::exists(lock));

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("TARNO_DATA_DIR"), dir.path());
    const RunResult second = runTarno({}, env);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err.count(u'\n'), 1) << second.err.toStdString();
    EXPECT_TRUE(second.err.startsWith(QStringLiteral("tarno: "))) << second.err.toStdString();

    first.kill();
    first.waitForFinished();
}

TEST(Runner, uncreatableDataDir_failsWithOneLine) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const RunResult r =
        runTarno({QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("file/sub"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
}

TEST(Runner, screenshot_savesWindowAtRequestedSizeAndQuits) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    const RunResult r =
        runTarno({QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data")),
                  QStringLiteral("--screenshot"), png, QStringLiteral("--size"),
                  QStringLiteral("640x520"), QStringLiteral("--theme"), QStringLiteral("dark")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 520));
    EXPECT_LT(qGray(image.pixel(5, 5)), 64);  // dark page

    const RunResult bad = runTarno({QStringLiteral("--size"), QStringLiteral("huge")});
    EXPECT_EQ(bad.exitCode, 1);
}
