// Runs the real tarno program as a user would start it.
#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/journal/hive_service.h"
#include "core/tailnet/peer_directory.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

// The directory is shared by all calls and lasts until the test process ends. The returned
// environment is a copy, so a test can change it without touching the others.
QProcessEnvironment environment() {
    // A runtime directory of its own keeps Qt's start-up notices off stderr.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A data directory set in the shell that runs the tests must not reach the program.
    env.remove(QStringLiteral("TARNO_DATA_DIR"));
    return env;
}

struct RunResult {
    int exitCode;
    QString out;
    QString err;
};

// Runs the program to its end and collects both outputs. If it is still running after 30 seconds,
// the calling test is marked as failed but goes on; destroying the QProcess then kills the
// program.
RunResult runTarno(const QStringList &arguments, const QProcessEnvironment &env = environment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARNO_BINARY), arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A tarno running on a data directory of its own, with its own runtime directory so its
// instance socket is the only one there.
class RunningTarno {
public:
    RunningTarno() {
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        m_env = environment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    }
    // Also covers a test that stops halfway, so no program is left running. Waiting matters
    // because the temporary directories go next: members are destroyed in reverse order, m_process
    // first and the two directories last.
    ~RunningTarno() {
        m_process.kill();
        m_process.waitForFinished();
    }

    QString dataDir() const { return m_data.path(); }
    const QProcessEnvironment &env() const { return m_env; }
    QProcess &process() { return m_process; }

    // Starts the program and waits until it answers a second start: start-up is over.
    bool start() {
        m_process.setProcessEnvironment(m_env);
        m_process.start(QStringLiteral(TARNO_BINARY), {QStringLiteral("--data-dir"), dataDir(),
                                                       QStringLiteral("--test-credentials")});
        if (!m_process.waitForStarted()) {
            return false;
        }
        const QDir runtime(m_runtime.path());
        // The sign to wait for is a tarno-* socket in the runtime directory; QDir::System is
        // needed because the plain file filter leaves sockets out. Each round waits up to 50 ms,
        // so 600 rounds make about 30 seconds. A program that ends in the meantime gives false at
        // once.
        for (int i = 0; i < 600; ++i) {
            if (!runtime.entryList({QStringLiteral("tarno-*")}, QDir::System).isEmpty()) {
                return true;
            }
            if (m_process.waitForFinished(50)) {
                return false;
            }
        }
        return false;
    }

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_data;
    QProcessEnvironment m_env;
    QProcess m_process;
};

}  // namespace

// Without the offscreen platform and DISPLAY, opening a window would fail, so exit code 0 shows
// that both options are answered before a display is needed.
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
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: tarno "))) << help.out.toStdString();
    // Qt's own options go to QApplication, in any of their forms.
    for (const QStringList &qtOptions :
         {QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")},
          QStringList{QStringLiteral("--style=fusion"), QStringLiteral("-reverse")}}) {
        // --version comes last, so the Qt options before it have to be passed over first,
        // including the separate value after -platform.
        const RunResult withQt =
            runTarno(qtOptions + QStringList{QStringLiteral("--version")}, env);
        EXPECT_EQ(withQt.exitCode, 0) << withQt.err.toStdString();
    }
    // Options that neither the program nor Qt knows are refused, unlike the Qt options above.
    EXPECT_EQ(runTarno({QStringLiteral("--no-such-option")}, env).exitCode, 1);
}

TEST(Runner, dataDirHeldByOtherProgram_failsWithOneLine) {
    QTemporaryDir dir;
    testApplication();
    BoxStore other(dir.path());
    // The box stays open as long as `other` lives, which is past the end of the program's run, so
    // the program meets a directory that is in use.
    other.openBox(HiveService::kMemosBox);

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("TARNO_DATA_DIR"), dir.path());
    const RunResult second = runTarno({}, env);
    EXPECT_EQ(second.exitCode, 1);
    // One line break means one line of output. A stray Qt notice would fail this as well, which is
    // why environment() sets up a proper runtime directory.
    EXPECT_EQ(second.err.count(u'\n'), 1) << second.err.toStdString();
    EXPECT_TRUE(second.err.startsWith(QStringLiteral("tarno: "))) << second.err.toStdString();
}

// The second start takes over the first one's environment, and with it the runtime directory
// holding the instance socket. That is how it reaches the running program, leaves the window to it
// and ends with 0.
TEST(Runner, secondStart_raisesRunningWindow) {
    RunningTarno first;
    ASSERT_TRUE(first.start());
    QProcessEnvironment env = first.env();
    env.insert(QStringLiteral("TARNO_DATA_DIR"), first.dataDir());
    const RunResult second = runTarno({}, env);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("brought to the front")))
        << second.err.toStdString();
    // Being asked to come to the front must not end the first program.
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

// The parameter is the number of the signal to send.
class RunnerSignal : public testing::TestWithParam<int> {};

// A logout's SIGTERM or a terminal's Ctrl+C: the program quits as if asked, so its
// writes are on disk and no lock file is left behind.
TEST_P(RunnerSignal, endsCleanly) {
    RunningTarno tarno;
    testApplication();
    {
        // An older installation's single peer, which start-up turns into a device entry.
        BoxStore store(tarno.dataDir());
        await(store.openBox(HiveService::kSettingsBox)
                  ->put(QStringLiteral("syncPeerIp"), QStringLiteral("100.64.0.7")));
    }
    ASSERT_TRUE(tarno.start());
    // Sent only after start() has seen the instance socket; a signal during start-up would test
    // something else.
    ASSERT_EQ(::kill(static_cast<pid_t>(tarno.process().processId()), GetParam()), 0);
    ASSERT_TRUE(tarno.process().waitForFinished(30000));
    // Reading empties the buffer, so the text is kept for both messages below.
    const std::string err = tarno.process().readAllStandardError().toStdString();
    // Qt reports a process that died from a signal as CrashExit. NormalExit therefore shows that
    // the program handled the signal and returned by itself.
    EXPECT_EQ(tarno.process().exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(tarno.process().exitCode(), 0) << err;
    EXPECT_EQ(QDir(tarno.dataDir()).entryList({QStringLiteral("*.lock")}), QStringList());

    HiveService journal;
    // Opened only after the program has ended, so this reads what it really wrote to disk: the old
    // syncPeerIp value must have become one device with the same address.
    journal.init(tarno.dataDir());
    const QList<PeerDevice> peers = PeerDirectory(journal.settingsBox()).getPeerDevices();
    journal.close();
    // Stops the test here if the list is empty, since constFirst() needs an element.
    ASSERT_EQ(peers.size(), 1);
    EXPECT_EQ(peers.constFirst().tailscaleIp, QStringLiteral("100.64.0.7"));
}

// Runs endsCleanly twice, each time with a new program and data directory.
INSTANTIATE_TEST_SUITE_P(Runner, RunnerSignal, testing::Values(SIGTERM, SIGINT));

// A plain file stands where a parent directory is needed, so file/sub cannot be created whatever
// rights the user running the tests has.
TEST(Runner, uncreatableDataDir_failsWithOneLine) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const RunResult r =
        runTarno({QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("file/sub"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
}

// Makes three runs on one data directory: the viewer filling a small window, the side panel of a
// wide one, and an attachment that does not exist.
TEST(Runner, screenshotOpen_showsTheAttachmentInItsViewer) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/memo_images"));
    QImage red(64, 48, QImage::Format_RGB32);
    // A single colour stays the same when the picture is scaled, and PNG loses nothing, so pixels
    // can be compared exactly.
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(data + QStringLiteral("/memo_images/1_red.png")));
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    const RunResult r =
        runTarno({QStringLiteral("--data-dir"), data, QStringLiteral("--screenshot"), png,
                  QStringLiteral("--size"), QStringLiteral("640x520"), QStringLiteral("--theme"),
                  QStringLiteral("light"), QStringLiteral("--open"),
                  QStringLiteral("memo_images/1_red.png")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    // A screenshot that was not written loads as an empty image. Stopping here keeps the pixel
    // reads below within range.
    ASSERT_EQ(image.size(), QSize(640, 520));
    // The image viewer: black around the picture, the picture red in the middle.
    EXPECT_LT(qGray(image.pixel(5, 510)), 16);
    // The middle of the window: 640 / 2 = 320 and 520 / 2 = 260.
    EXPECT_EQ(image.pixelColor(320, 260), QColor(Qt::red));

    // In the side panel the day stays on the left, in the light look, and the picture
    // fills the middle of the panel on the right.
    const RunResult beside =
        runTarno({QStringLiteral("--data-dir"), data, QStringLiteral("--screenshot"), png,
                  QStringLiteral("--size"), QStringLiteral("1200x600"), QStringLiteral("--theme"),
                  QStringLiteral("light"), QStringLiteral("--open"),
                  QStringLiteral("memo_images/1_red.png"), QStringLiteral("--side-panel")});
    EXPECT_EQ(beside.exitCode, 0) << beside.err.toStdString();
    const QImage panel(png);
    ASSERT_EQ(panel.size(), QSize(1200, 600));
    // x = 5 lies in the day column at the left edge; a grey value above 200 of 255 means a light
    // page.
    EXPECT_GT(qGray(panel.pixel(5, 300)), 200);
    // At a width of 1200 the day column takes 480 and the panel the other 720, so the panel's
    // middle is at 480 + 720 / 2 = 840, and half the height is 300.
    EXPECT_EQ(panel.pixelColor(840, 300), QColor(Qt::red));

    const RunResult missing =
        runTarno({QStringLiteral("--data-dir"), data, QStringLiteral("--screenshot"), png,
                  QStringLiteral("--open"), QStringLiteral("memo_images/none.png")});
    // The file from the run before is still there, so only the exit code can tell that this run
    // failed.
    EXPECT_EQ(missing.exitCode, 1);
}

// A document memo's file opens in the markdown editor, which shows the picture beside it;
// a viewer would show the file's text.
TEST(Runner, screenshotOpen_documentMemoOpensInTheEditor) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/md_files"));
    QImage red(96, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Lies in the same folder as doc.md, so the document can name it as plain red.png.
    ASSERT_TRUE(red.save(data + QStringLiteral("/md_files/red.png")));
    QFile file(data + QStringLiteral("/md_files/doc.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Doc\n\n![red](red.png)\n");
    file.close();
    // Comes before the journal is used, because the writes awaited below need an application
    // object to finish.
    testApplication();
    HiveService journal;
    journal.init(data);
    const QDate today = QDate::currentDate();
    Memo memo(Memo::newId(), DateTime::fromLocal(today, QTime(0, 0)),
              DateTime::fromLocal(today, QTime(9, 0)), QStringLiteral("Doc"),
              DateTime::fromLocal(today, QTime(9, 0)));
    // A peer's document memo whose path leads out of the data directory is passed over.
    Memo stray = memo;
    stray.id = QStringLiteral("0-stray");
    stray.mdFilePath = QStringLiteral("../outside.md");
    // Both memos are in the journal when the program looks for the one that belongs to
    // md_files/doc.md, so it has to get past this one.
    await(journal.addMemo(stray));
    memo.mdFilePath = QStringLiteral("md_files/doc.md");
    await(journal.addMemo(memo));
    // Lets go of the data directory, which the program needs for itself.
    journal.close();

    const QString png = dir.filePath(QStringLiteral("shot.png"));
    const RunResult r =
        runTarno({QStringLiteral("--data-dir"), data, QStringLiteral("--screenshot"), png,
                  QStringLiteral("--size"), QStringLiteral("640x520"), QStringLiteral("--open"),
                  QStringLiteral("md_files/doc.md")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(640, 520));
    int redPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The comparison adds 1 for each pixel that is exactly red and 0 for the others.
            redPixels += image.pixelColor(x, y) == QColor(Qt::red);
        }
    }
    // 96 * 64 = 6144 pixels: the picture is shown whole and at its own size, and nothing else in
    // the window is pure red.
    EXPECT_EQ(redPixels, 96 * 64);

    // Quitting with the document open saved it, as leaving the editor does: a new version
    // of the memo took its place.
    EXPECT_FALSE(r.err.contains(QStringLiteral("failed"))) << r.err.toStdString();
    // The program has ended by now, so the same journal object can open the directory again and
    // see what was saved.
    journal.init(data);
    QList<Memo> stored = journal.getAllMemos();
    journal.close();
    // The stray memo is still stored. Without it, exactly one memo may remain: the new version is
    // listed and the one it replaced is not.
    stored.removeIf([&](const Memo &m) { return m.id == stray.id; });
    ASSERT_EQ(stored.size(), 1);
    // The new version has an id of its own and names the memo it came from in originId.
    EXPECT_NE(stored[0].id, memo.id);
    EXPECT_EQ(stored[0].originId, memo.id);
}

// The data directory does not exist beforehand, so this also covers a first start with nothing
// stored.
TEST(Runner, screenshot_savesWindowAtRequestedSizeAndQuits) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    const RunResult r =
        runTarno({QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data")),
                  QStringLiteral("--screenshot"), png, QStringLiteral("--size"),
                  QStringLiteral("640x520"), QStringLiteral("--theme"), QStringLiteral("dark")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    // Checked before the size and the pixel, as an unreadable file would give an empty image.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 520));
    EXPECT_LT(qGray(image.pixel(5, 5)), 64);  // dark page

    // A size that is not written as width x height has to end the program with 1 and not fall back
    // to some default.
    const RunResult bad = runTarno({QStringLiteral("--size"), QStringLiteral("huge")});
    EXPECT_EQ(bad.exitCode, 1);
}

// --size counts in logical pixels, so at a scale of 2 the saved image has 640 * 2 = 1280 by 520 *
// 2 = 1040 pixels.
TEST(Runner, screenshotAtRatioTwo_hasTheDevicePixelsAndSaysItsDensity) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const RunResult r = runTarno(
        {QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data")),
         QStringLiteral("--screenshot"), png, QStringLiteral("--size"), QStringLiteral("640x520")},
        env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(1280, 1040));
    // Twice the usual 96 dots per inch is 192; an inch is 0.0254 m, and 192 / 0.0254 is about
    // 7559.06, stored as a whole number.
    EXPECT_EQ(image.dotsPerMeterX(), 7559);  // 192 dots per inch
}
