// A day of 500 memos in the memo list, half of them with one to three photographs:
// the time from building the list to its first paint, and the frame times while the
// list is scrolled from top to bottom at 60 pixels a frame. A list of 5 plain memos,
// shown and scrolled the same way in the same run, is the baseline. Targets: first
// paint under 150 ms, no frame over 16 ms.
#include "core/common/future_waiter.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/platform/local_time_zone.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "cpu_time.h"
#include "ui/memo_list/memo_list_widget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kMemoCount = 500;
// Fewer files than references: the 250 memos with photographs hold 499 paths between them, so
// nearly every file is shown twice.
constexpr int kPhotoCount = 250;
constexpr int kScrollStepPx = 60;
constexpr QSize kWindow(600, 900);
constexpr double kFirstPaintTargetMs = 150;
constexpr double kFrameTargetMs = 16;
const QDate kDay(2026, 5, 20);

struct Result {
    double firstPaintMs = 0;
    double worstFrameMs = 0;
    double p99FrameMs = 0;
    // The same in CPU time of the user-interface thread, which the other processes of
    // a busy machine do not inflate.
    double firstPaintCpuMs = 0;
    double worstFrameCpuMs = 0;
    double p99FrameCpuMs = 0;
    int frames = 0;
};

// Takes a copy, so sorting leaves the caller's frames in scroll order. The index is rounded down:
// 200 frames give index 198, the second largest, while 100 or fewer give the maximum itself. The
// list must not be empty, or at() throws; measure() records at least one frame before calling.
double percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, values.size() * 99 / 100));
}

// Draws one numbered JPEG and returns its path relative to base, the form the memos store. The
// memo_images directory must exist already, since save() does not create it. The hues depend on
// the index, so neighbouring pictures differ: index 10 runs from hue 10 to hue 290.
QString photo(const QString &base, int index) {
    const QString relative = QStringLiteral("memo_images/photo_%1.jpg").arg(index);
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 1200);
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 53 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 120));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(index));
    // Ends painting before the image is read for saving.
    painter.end();
    image.save(base + QLatin1Char('/') + relative, "JPEG", 85);
    return relative;
}

void seed(HiveService &journal, const QString &base, int count, bool withPhotos) {
    QDir(base).mkpath(QStringLiteral("memo_images"));
    QStringList photos;
    if (withPhotos) {
        for (int i = 0; i < kPhotoCount; ++i) {
            photos.append(photo(base, i));
        }
    }
    // A fixed seed gives the same minutes, seconds and texts in every run, so results stay
    // comparable.
    QRandomGenerator rng(7);
    static const QStringList lines = {
        QStringLiteral("Lunch with the team at the noodle place #food"),
        QStringLiteral("오늘 회의 메모: 일정 조정, 다음 주 발표 준비 #work"),
        QStringLiteral("Read https://example.com/articles/42#intro later"),
        QStringLiteral("Card PIN {{SECURED:0}} for the new account"),
        QStringLiteral("운동 40분, 스트레칭\n저녁은 가볍게"),
        QStringLiteral("Idea: a small tool that sorts receipts by month, with totals and a chart "
                       "per category")};
    QFuture<void> last;
    int nextPhoto = 0;
    for (int i = 0; i < count; ++i) {
        // Spreads the memos over the day by integer division: with 500 memos, numbers 0 to 20 fall
        // in hour 0 and number 21 starts hour 1; with 5, the hours are 0, 4, 9, 14 and 19. Minutes
        // and seconds are random, so memos within an hour are not added in time order.
        const QTime time(i * 24 / count, rng.bounded(60), rng.bounded(60));
        const DateTime at = DateTime::fromLocal(kDay, time);
        Memo memo(Memo::newId(), at, at, lines.at(rng.bounded(lines.size())), at);
        // The text with the {{SECURED:0}} marker gets one segment to go with its index 0. The
        // content is just filler of 48 letters.
        if (memo.content.contains(u"SECURED")) {
            memo.encryptedSegments = {QString(48, QLatin1Char('x'))};
        }
        if (withPhotos && i % 2 == 0) {
            // Cycles through one, two and three photographs over the even memos: i = 0 gets one, 2
            // gets two, 4 gets three and 6 one again.
            const int n = 1 + (i / 2) % 3;
            for (int k = 0; k < n; ++k) {
                memo.imagePaths.append(photos.at(nextPhoto++ % photos.size()));
            }
        }
        last = journal.addMemo(memo);
    }
    // Only the last future is kept, so this wait covers the earlier memos only as long as the
    // journal finishes its adds in order.
    FutureWaiter::waitFor(last);
}

// Both clocks start before the services and the widget are built, so their construction counts
// towards the first paint. The journal must already be seeded.
Result measure(HiveService &journal) {
    Result result;
    QElapsedTimer timer;
    timer.start();
    double cpuStart = threadCpuMs();
    PlatformPlugins platform;
    MemoCommands commands(journal);
    SecurityService security(journal, platform);
    MemoListWidget list(commands, security, platform);
    list.resize(kWindow);
    list.setDay(kDay);
    list.reload();
    list.show();
    // Paints synchronously, so the first-paint times taken next include the drawing and not just a
    // request for it.
    list.repaint();
    result.firstPaintMs = timer.nsecsElapsed() / 1e6;
    result.firstPaintCpuMs = threadCpuMs() - cpuStart;

    std::vector<double> frames;
    std::vector<double> cpuFrames;
    QScrollBar *bar = list.verticalScrollBar();
    int position = 0;
    // The first pass is a frame at position 0, so even a list too short to scroll yields one
    // sample.
    for (;;) {
        // One frame: the scroll, then one turn of the event loop, which runs what is
        // due (decoded images, a chunk of sections) and paints what the scroll exposed.
        timer.restart();
        cpuStart = threadCpuMs();
        bar->setValue(position);
        QApplication::processEvents();
        frames.push_back(timer.nsecsElapsed() / 1e6);
        cpuFrames.push_back(threadCpuMs() - cpuStart);
        if (qEnvironmentVariableIsSet("BENCH_DEBUG") && frames.back() > 16) {
            std::printf("  slow frame %zu at %d px: %.1f ms wall, %.1f ms CPU\n", frames.size(),
                        position, frames.back(), cpuFrames.back());
        }
        // Reaching the bottom is not enough: sections still to be added can raise the maximum.
        // Until the list is complete, the loop goes on recording frames at the current bottom and
        // follows it when it moves.
        if (position >= bar->maximum() && list.isComplete()) {
            break;
        }
        // Reads the maximum afresh and clamps to it: from 960 with a maximum of 1000 the next
        // position is 1000, not 1020.
        position = std::min(position + kScrollStepPx, bar->maximum());
    }
    result.frames = int(frames.size());
    result.worstFrameMs = *std::max_element(frames.begin(), frames.end());
    result.p99FrameMs = percentile99(frames);
    result.worstFrameCpuMs = *std::max_element(cpuFrames.begin(), cpuFrames.end());
    result.p99FrameCpuMs = percentile99(cpuFrames);
    return result;
}

// Each run has its own directory and journal, so the baseline and the full day share no memos. The
// widget and services are gone when measure() returns, before the journal closes, and the
// directory is removed last.
Result run(int count, bool withPhotos) {
    QTemporaryDir dir;
    HiveService journal;
    journal.init(dir.path());
    seed(journal, dir.path(), count, withPhotos);
    const Result result = measure(journal);
    journal.close();
    return result;
}

}  // namespace

int main(int argc, char **argv) {
    LocalTimeZone::readOnce();  // as the program does
    // Only a default: a platform named by the caller is kept, so the list can also be measured on
    // a real display. It must be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Points the standard paths at test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // Runs first in the same process, so one-time set-up that both runs need is paid for here and
    // not in the day's figures.
    const Result baseline = run(5, false);
    const Result day = run(kMemoCount, !qEnvironmentVariableIsSet("BENCH_NOPHOTO"));
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("memo list, %d memos (half with photos), %dx%d, platform %s, load average %.1f\n",
                kMemoCount, kWindow.width(), kWindow.height(),
                qPrintable(QGuiApplication::platformName()), load[0]);
    // The ratio uses CPU time, with the baseline raised to at least 0.01 ms to avoid dividing by
    // zero. The verdict uses wall time and needs a value strictly below the target.
    std::printf(
        "  first paint: %6.1f ms wall, %6.1f ms CPU (baseline 5 memos %.1f / %.1f ms, ratio %.1fx "
        "CPU)"
        "  target < %.0f ms: %s\n",
        day.firstPaintMs, day.firstPaintCpuMs, baseline.firstPaintMs, baseline.firstPaintCpuMs,
        day.firstPaintCpuMs / std::max(baseline.firstPaintCpuMs, 0.01), kFirstPaintTargetMs,
        day.firstPaintMs < kFirstPaintTargetMs ? "met" : "MISSED");
    // The verdicts judge the single worst frame, not the 99th percentile, and a frame of exactly
    // 16 ms still passes.
    std::printf(
        "  scroll: %d frames; worst %.1f ms wall, %.1f ms CPU; p99 %.1f ms wall, %.1f ms CPU"
        " (baseline worst %.1f / %.1f ms)  target <= %.0f ms: wall %s, CPU %s\n",
        day.frames, day.worstFrameMs, day.worstFrameCpuMs, day.p99FrameMs, day.p99FrameCpuMs,
        baseline.worstFrameMs, baseline.worstFrameCpuMs, kFrameTargetMs,
        day.worstFrameMs <= kFrameTargetMs ? "met" : "MISSED",
        day.worstFrameCpuMs <= kFrameTargetMs ? "met" : "MISSED");
    // A missed target shows only in the printed text; the exit code stays 0.
    return 0;
}
