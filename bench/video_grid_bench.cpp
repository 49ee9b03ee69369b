// A card holding 50 videos (generated two-second clips) appearing at once in the memo
// list: the frame times of the user-interface thread while the thumbnails arrive, and
// the time until every tile shows its picture. The thumbnails are made off the
// user-interface thread; the baseline is the same card shown again in the same run,
// when every picture is already in the thumbnail cache. Target: no frame over 32 ms.
// Usage: video_grid_bench [videos], default 50.
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/media/media_services.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "cpu_time.h"
#include "support/await.h"
#include "support/fake_directories.h"
#include "support/media_fixtures.h"
#include "ui/media/inline_video_player.h"
#include "ui/memo_list/memo_list_widget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr QSize kWindow(1400, 1200);
// 16.67 ms, the length of one turn of the loop in showGrid.
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kFrameTargetMs = 32;
constexpr qint64 kTimeoutMs = 180000;
// The memo is stored under this day and the list is set to it; if the two differed, the card would
// not appear.
const QDate kDay(2026, 5, 20);

// What one showing measured. The worst frame is kept both in wall time and in the thread's CPU
// time, because a busy machine lengthens only the first.
struct Result {
    double shownMs = 0;
    double worstFrameMs = 0;
    double worstFrameCpuMs = 0;
    int frames = 0;
    int shown = 0;
};

int shownTiles(const MemoListWidget &list) {
    // Searches the whole widget tree. A tile the list has not created yet is simply not counted,
    // so the number can start at 0.
    const QList<InlineVideoPlayer *> tiles = list.findChildren<InlineVideoPlayer *>();
    return int(std::count_if(tiles.cbegin(), tiles.cend(),
                             [](const InlineVideoPlayer *t) { return t->hasThumbnail(); }));
}

// Shows the day and turns the event loop at 60 frames a second until `videos` tiles
// show their picture.
Result showGrid(HiveService &journal, MediaServices &media, int videos) {
    Result result;
    // Starts before the list exists, so shownMs includes building and loading it, while the frame
    // figures cover only the turns of the loop below.
    QElapsedTimer total;
    total.start();
    PlatformPlugins platform;
    MemoCommands commands(journal);
    SecurityService security(journal, platform);
    // A new list for each call: what carries over from one showing to the next is the journal and
    // the media services passed in by main().
    MemoListWidget list(commands, security, platform);
    list.setMediaServices(&media);
    list.resize(kWindow);
    list.setDay(kDay);
    list.reload();
    list.show();
    QElapsedTimer frame;
    // When the time runs out the loop ends with shown below videos, which main() turns into exit
    // code 1.
    while (total.elapsed() < kTimeoutMs) {
        frame.start();
        const double cpuStart = threadCpuMs();
        QApplication::processEvents();
        // Taken right after the events, so counting the tiles and the sleep below do not belong to
        // the frame.
        const double wallMs = frame.nsecsElapsed() / 1e6;
        result.worstFrameMs = std::max(result.worstFrameMs, wallMs);
        result.worstFrameCpuMs = std::max(result.worstFrameCpuMs, threadCpuMs() - cpuStart);
        ++result.frames;
        result.shown = shownTiles(list);
        if (result.shown == videos) {
            break;
        }
        // Sleeps for the rest of the frame: a turn of 4.67 ms is followed by about 12 ms. Whatever
        // arrives meanwhile is handled in the next turn, as with a real display. A turn longer
        // than a frame is followed by the next at once.
        if (wallMs < kFrameMs) {
            QThread::usleep(static_cast<unsigned long>((kFrameMs - wallMs) * 1000));
        }
    }
    result.shownMs = total.nsecsElapsed() / 1e6;
    return result;
}

void print(const char *label, const Result &r) {
    std::printf(
        "  %-30s all shown after %7.0f ms; %4d frames, worst %5.1f ms wall, %5.1f ms "
        "CPU\n",
        label, r.shownMs, r.frames, r.worstFrameMs, r.worstFrameCpuMs);
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Zero, a negative number or text that is no number all become 1, so the card has at least one
    // video.
    const int videos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // A new directory for each run also holds the thumbnails, so the first showing finds none of
    // them on disk.
    QTemporaryDir dir;
    HiveService journal;
    journal.init(dir.path());
    const QString videoDir = dir.filePath(PathService::kVideosDir);
    QDir().mkpath(videoDir);

    const DateTime at = DateTime::fromLocal(kDay, QTime(9, 30));
    Memo memo(Memo::newId(), at, at, QStringLiteral("Clips of the day"), at);
    for (int i = 0; i < videos; ++i) {
        const QString name = QStringLiteral("clip_%1.mp4").arg(i);
        // An empty result means the clip was not made. The run stops here, since a card with fewer
        // videos would never reach the expected number of tiles.
        if (MediaFixtures::video(videoDir, name, 2).isEmpty()) {
            std::fprintf(stderr, "ffmpeg could not make the clips\n");
            return 1;
        }
        // The stored path is relative to the journal's directory, while the clip itself was
        // written under videoDir.
        memo.videoPaths.append(PathService::kVideosDir + u'/' + name);
    }
    await(journal.addMemo(memo));

    FakeDirectories directories;
    PlatformPlugins platform;
    const AppSettings settings(journal.settingsBox(), platform);
    MediaServices media(directories, dir.filePath(PathService::kThumbnailsDir), settings);
    // The order matters: the first showing makes the thumbnails, and the second gets the same
    // media object and so finds them ready.
    const Result fresh = showGrid(journal, media, videos);
    const Result cached = showGrid(journal, media, videos);
    journal.close();

    // Stays 0 if the system gives no load average. It is printed so that a slow wall time can be
    // judged against how busy the machine was.
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("a card of %d videos, %dx%d, platform %s, load average %.1f\n", videos,
                kWindow.width(), kWindow.height(), qPrintable(QGuiApplication::platformName()),
                load[0]);
    print("thumbnails made (fresh):", fresh);
    print("baseline, thumbnails cached:", cached);
    // The verdict on the target is only printed; the exit code below depends on whether all
    // pictures appeared in both showings.
    std::printf(
        "  worst frame while thumbnails arrive: %.1f ms wall, %.1f ms CPU; target <= %.0f "
        "ms: wall %s, CPU %s\n",
        fresh.worstFrameMs, fresh.worstFrameCpuMs, kFrameTargetMs,
        fresh.worstFrameMs <= kFrameTargetMs ? "met" : "MISSED",
        fresh.worstFrameCpuMs <= kFrameTargetMs ? "met" : "MISSED");
    return fresh.shown == videos && cached.shown == videos ? 0 : 1;
}
