// Launch of the runner with the journal of a long-used install: 100,000 memos over ten
// years (set TARNO_BENCH_MEMOS for another count, e.g. 1000000), 2,000 sync tombstones,
// 3,000 cached link previews and the usual settings. Each launch is
// `tarno --data-dir DIR --screenshot X.png` under the offscreen platform, from process
// start until the screenshot of the drawn home screen is written (not until the process
// ends); the fixed settling wait of the screenshot is in both runs and cancels out.
// CPU times run to the end of the process, closing the journal included.
//
//   journal cost = launch with the journal - launch with an empty data directory
//   floor        = opening the same boxes with the box store alone (in a fresh process)
//   target: journal cost <= 1.5 x floor + 150 ms
//
// Memory: the peak resident size of a launch, the resident size once start-up and the
// background work after it have settled (the runner left running, then ended), and the
// resident size after a month of days has been browsed in the home screen, each against
// the memo box's size; the empty data directory's beside it is the floor of Qt and the
// program itself.
//
// Wall times are the best of three; the machine may be shared, so CPU times (user +
// system of the child processes) are printed beside them. `launch_bench --seed DIR` only
// fills DIR with that journal, for profiling the runner on it.
#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "core/link_preview/link_preview_data.h"
#include "core/link_preview/link_preview_service.h"
#include "core/platform/credential_store.h"
#include "core/platform/platform_plugins.h"
#include "core/settings/app_settings.h"
#include "ui/home/home_screen.h"
#include "ui/shell/startup.h"

#include "bench_journal.h"
#include "bench_text.h"
#include "core/common/future_waiter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMainWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int kDefaultMemos = 100'000;
constexpr int kDays = 3650;
constexpr int kTombstones = 2'000;
constexpr int kLinkPreviews = 3'000;
constexpr int kBatch = 2'000;
constexpr int kBrowsedDays = 31;
constexpr char kBrowsedLine[] = "browsed";
constexpr int kRepeats = 3;

// The boxes the journal and the link-preview cache open at start-up.
const QStringList &startupBoxes() {
    static const QStringList boxes = {
        HiveService::kMemosBox, HiveService::kSettingsBox, HiveService::kSyncTombstonesBox,
        HiveService::kCalendarTombstonesBox, LinkPreviewService::kCacheBox};
    return boxes;
}

void seed(const QString &dir, int memos) {
    HiveService journal;
    journal.init(dir);
    QRandomGenerator rng(2024);
    const QDate today = QDate::currentDate();
    Box &box = journal.getMemoBox();
    for (int start = 0; start < memos; start += kBatch) {
        QList<std::pair<BoxKey, BoxValue>> batch;
        for (int i = start; i < std::min(memos, start + kBatch); ++i) {
            const QDate day = today.addDays(-static_cast<qint64>(rng.bounded(kDays)));
            const DateTime date = DateTime::fromLocal(day, QTime(0, 0));
            const DateTime at = DateTime::fromLocal(day, QTime(rng.bounded(24), rng.bounded(60)));
            Memo m(Memo::newId(), date, at, BenchText::memoText(rng), at);
            if (rng.bounded(4) == 0) {
                m.imagePaths = {QStringLiteral("memo_images/1712345678901_photo.jpg")};
            }
            if (rng.bounded(10) == 0) {
                m.linkCardUrls = {QStringLiteral("https://example.com/page/%1").arg(i % 500)};
            }
            batch.append({m.id, BoxValue::record(MemoAdapter::kTypeId, StoredMemo(m))});
        }
        FutureWaiter::result(box.putAll(batch));
    }
    for (int i = 0; i < kTombstones; ++i) {
        journal.addTombstone(Memo::newId());
    }
    PlatformPlugins platform;
    AppSettings settings(journal.settingsBox(), platform);
    FutureWaiter::result(settings.setThemeMode(QStringLiteral("light")));
    FutureWaiter::result(settings.setLocale(QStringLiteral("en")));
    Box &cache = journal.openSideBox(LinkPreviewService::kCacheBox);
    QList<std::pair<BoxKey, BoxValue>> previews{
        {LinkPreviewService::kCacheVersionKey, LinkPreviewService::kCacheVersion}};
    for (int i = 0; i < kLinkPreviews; ++i) {
        const QString url = QStringLiteral("https://example.com/page/%1").arg(i);
        LinkPreviewData data = LinkPreviewData::minimal(url, QStringLiteral("example.com"));
        data.title = QStringLiteral("Example page %1").arg(i);
        data.description = BenchText::memoText(rng);
        data.imageUrl = QStringLiteral("https://example.com/images/%1.jpg").arg(i);
        previews.append({url, data.toMap()});
    }
    FutureWaiter::result(cache.putAll(previews));
    FutureWaiter::result(box.flush());
    journal.close();
}

// Child mode: opens the start-up boxes of `dir` with the box store alone; prints ms.
int measureOpen(const QString &dir) {
    QElapsedTimer timer;
    timer.start();
    BoxStore store(dir);
    store.registerAdapter(std::make_shared<MemoAdapter>());
    for (const QString &name : startupBoxes()) {
        store.openBox(name);
    }
    std::printf("%f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    return 0;
}

// Holds nothing: the browsing child has no password set.
class EmptyCredentialStore : public CredentialStore {
public:
    QFuture<std::optional<QString>> read(const QString &) override {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<void> write(const QString &, const QString &) override {
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> remove(const QString &) override { return QtFuture::makeReadyFuture(); }
};

// Child mode: the home screen on `dir`, as the runner builds it, shows the last
// kBrowsedDays days one after another, each for long enough to build its cards; then it
// prints kBrowsedLine and stays up, so the parent can sample its settled resident size.
int browseMonth(int argc, char **argv, const QString &dir) {
    QApplication app(argc, argv);
    PlatformPlugins platform;
    platform.setCredentialStore(std::make_shared<EmptyCredentialStore>());
    QMainWindow window;
    Startup::run(&window, dir, platform);
    window.resize(960, 720);
    window.show();
    auto *home = window.findChild<HomeScreen *>();
    if (home == nullptr) {
        std::fprintf(stderr, "launch_bench: no home screen\n");
        return 1;
    }
    // From the event loop, as a user's clicks come, so that cards a day view lets go
    // are deleted as they would be.
    QTimer browse;
    browse.setInterval(200);
    int day = 0;
    QObject::connect(&browse, &QTimer::timeout, [&] {
        home->selectDate(QDate::currentDate().addDays(-day));
        if (++day == kBrowsedDays) {
            browse.stop();
            std::printf("%s\n", kBrowsedLine);
            std::fflush(stdout);
        }
    });
    browse.start();
    return QCoreApplication::exec();
}

double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A child under the offscreen platform, its error output shown with ours.
void runOffscreen(QProcess &child) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

struct Run {
    double wallMs = 1e18;
    double cpuMs = 1e18;
};

// Best of kRepeats runs of `program` with `arguments`, timed until the file `awaited`
// appears when one is given, else until the process ends; stdout of the last run in
// `out`. None when a run fails.
std::optional<Run> best(const QString &program, const QStringList &arguments,
                        const QString &awaited, QByteArray *out = nullptr) {
    Run best;
    for (int r = 0; r < kRepeats; ++r) {
        QProcess child;
        runOffscreen(child);
        const double cpuBefore = childrenCpuMs();
        if (!awaited.isEmpty()) {
            QFile::remove(awaited);
        }
        QElapsedTimer timer;
        timer.start();
        child.start(program, arguments);
        double wall = -1;
        // Until the file appears, not until the process ends: closing the journal at exit
        // is no part of the launch.
        while (!awaited.isEmpty() && !child.waitForFinished(2)) {
            if (QFileInfo::exists(awaited)) {
                wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                break;
            }
        }
        child.waitForFinished(-1);
        if (wall < 0) {
            wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "launch_bench: %s failed\n", qPrintable(program));
            return std::nullopt;
        }
        best.wallMs = std::min(best.wallMs, wall);
        best.cpuMs = std::min(best.cpuMs, childrenCpuMs() - cpuBefore);
        if (out) {
            *out = child.readAllStandardOutput();
        }
    }
    return best;
}

std::optional<Run> launch(const QString &dataDir, const QString &shotDir) {
    const QString shot = shotDir + QStringLiteral("/shot.png");
    return best(QStringLiteral(TARNO_RUNNER),
                {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--screenshot"), shot,
                 QStringLiteral("--test-credentials")},
                shot);
}

// Resident memory, in MiB, of `program` once its start-up and the background work that
// follows it (search index, previews) have settled: sampled until it has stayed within
// 1 MB for six seconds, longer than the program takes to hand freed heap back once it is
// quiet, then the program is ended. With `readyLine`, sampling starts once the program
// has printed that line. Read from /proc, so Linux only; none elsewhere or when the run
// fails.
std::optional<double> settledResidentMiB(const QString &program, const QStringList &arguments,
                                         const QByteArray &readyLine = {}) {
#ifdef __linux__
    QProcess child;
    runOffscreen(child);
    child.start(program, arguments);
    if (!child.waitForStarted()) {
        return std::nullopt;
    }
    while (!readyLine.isEmpty() && !child.canReadLine() && child.waitForReadyRead(60'000)) {
    }
    if (!readyLine.isEmpty() && child.readLine().trimmed() != readyLine) {
        child.kill();
        child.waitForFinished(-1);
        return std::nullopt;
    }
    const QString status = QStringLiteral("/proc/%1/status").arg(child.processId());
    const auto residentKb = [&status]() -> qint64 {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly)) {
            return -1;
        }
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
        }
        return -1;
    };
    constexpr int kSampleMs = 50;
    constexpr int kSteadySamples = 6000 / kSampleMs;
    constexpr int kMaxSamples = 60'000 / kSampleMs;
    qint64 steadyFrom = -1;
    qint64 resident = -1;
    for (int sample = 0, steady = 0; sample < kMaxSamples && steady < kSteadySamples; ++sample) {
        if (child.waitForFinished(kSampleMs)) {
            return std::nullopt;
        }
        resident = residentKb();
        if (steadyFrom >= 0 && std::abs(resident - steadyFrom) <= 1024) {
            ++steady;
        } else {
            steadyFrom = resident;
            steady = 0;
        }
    }
    child.terminate();
    child.waitForFinished(-1);
    if (resident < 0) {
        return std::nullopt;
    }
    return static_cast<double>(resident) / 1024.0;
#else
    Q_UNUSED(program);
    Q_UNUSED(arguments);
    Q_UNUSED(readyLine);
    return std::nullopt;
#endif
}

std::optional<double> settledRunnerMiB(const QString &dataDir) {
    return settledResidentMiB(QStringLiteral(TARNO_RUNNER), {QStringLiteral("--data-dir"), dataDir,
                                                             QStringLiteral("--test-credentials")});
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--browse-month") == 0) {
        return browseMonth(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int memos = BenchJournal::memoCount(kDefaultMemos);
    if (args.size() == 3 && args[1] == QLatin1String("--measure-open")) {
        return measureOpen(args[2]);
    }
    if (args.size() == 3 && args[1] == QLatin1String("--seed")) {
        seed(args[2], memos);
        return 0;
    }
    QTemporaryDir empty;
    QTemporaryDir full;
    QTemporaryDir shots;
    std::printf("seeding %d memos over %d days ...\n", memos, kDays);
    std::fflush(stdout);
    seed(full.path(), memos);
    const qint64 boxBytes = QFileInfo(full.filePath(QStringLiteral("memos.box"))).size();

    const std::optional<Run> bare = launch(empty.path(), shots.path());
    QByteArray openOut;
    const std::optional<Run> open =
        best(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--measure-open"), full.path()}, QString(), &openOut);
    const double floorMs = openOut.trimmed().toDouble();
    const std::optional<Run> journal = launch(full.path(), shots.path());
    if (!bare || !open || !journal || floorMs <= 0) {
        std::fprintf(stderr, "launch_bench: no figures, a run failed\n");
        return 1;
    }
    const std::optional<double> bareResident = settledRunnerMiB(empty.path());
    const std::optional<double> journalResident = settledRunnerMiB(full.path());
    const std::optional<double> browsedResident =
        settledResidentMiB(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--browse-month"), full.path()}, kBrowsedLine);
    // The largest of all the runs: the settled one's included, so the background work
    // after start-up counts too.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);

    const double costMs = journal->wallMs - bare->wallMs;
    const double costCpuMs = journal->cpuMs - bare->cpuMs;
    std::printf("launch: %d memos, memo box %.1f MB\n", memos, static_cast<double>(boxBytes) / 1e6);
    std::printf("  empty data directory              %9.1f ms (%.1f ms CPU)\n", bare->wallMs,
                bare->cpuMs);
    std::printf("  with the journal                  %9.1f ms (%.1f ms CPU)\n", journal->wallMs,
                journal->cpuMs);
    std::printf("  journal cost                      %9.1f ms (%.1f ms CPU)\n", costMs, costCpuMs);
    std::printf("  floor: opening its boxes alone    %9.1f ms (process %.1f ms CPU)\n", floorMs,
                open->cpuMs);
    std::printf(
        "  journal cost / floor              %9.2f   (target <= 1.5 + 150 ms / floor = "
        "%.2f)\n",
        costMs / floorMs, 1.5 + 150.0 / floorMs);
    std::printf("  peak resident of a launch / box   %9.2f   (%.1f MB)\n",
                static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(boxBytes),
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (bareResident && journalResident) {
        std::printf(
            "  resident once settled / box       %9.2f   (%.1f MB; empty data directory "
            "%.1f MB; target <= 2.5)\n",
            *journalResident * 1048576.0 / static_cast<double>(boxBytes), *journalResident,
            *bareResident);
    }
    if (browsedResident) {
        std::printf("  resident after a month browsed    %9.2f   (%.1f MB; target <= 2.5)\n",
                    *browsedResident * 1048576.0 / static_cast<double>(boxBytes), *browsedResident);
    }
    return 0;
}
