// Painting the timeline of a busy day: 200 timed events and 300 memos. Each
// iteration paints every viewport-sized band of the canvas (as frames while scrolling
// through the day would); "worst_ms" is the slowest single band, against the 16 ms of
// one frame at 60 Hz. The rebuild line is the read from storage and layout that the
// 60-second clock and every day change cost.
#include "core/common/future_waiter.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/platform/local_time_zone.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_view_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvents = 200;
constexpr int kMemos = 300;
constexpr int kViewportHeight = 800;
constexpr int kWidth = 600;

// The filled store that both benchmarks read. The journal is declared after its directory and is
// therefore destroyed first, before the directory is removed from disk.
struct BusyDay {
    PlatformPlugins platform;
    QTemporaryDir dir;
    HiveService journal;
    QDate day = QDate::currentDate();
    BusyDay() {
        journal.init(dir.path());
        // A fixed seed gives the same times of day in each run, so results can be compared; the
        // date and the memo ids still differ.
        QRandomGenerator rng(11);
        QFuture<void> last;
        for (int i = 0; i < kEvents; ++i) {
            // bounded(23) yields hours 0 to 22, so the latest start is 22:59.
            const QTime start(rng.bounded(23), rng.bounded(60));
            const DateTime at = DateTime::fromLocal(day, start);
            Memo m(Memo::newId(), DateTime::fromLocal(day, QTime(0, 0)), at,
                   QStringLiteral("Event %1 with a fairly long title\nsecond line").arg(i), at);
            // The calendar id and the end time are what set these entries apart from the plain
            // memos of the second loop.
            m.calendarEventId = QStringLiteral("g%1").arg(i);
            m.eventEndTime = DateTime::fromLocal(day, start.addSecs(60 * (15 + rng.bounded(120))));
            // Every third event has a location, 67 of the 200, so both forms are laid out.
            if (i % 3 == 0) {
                m.eventLocation = QStringLiteral("Meeting room %1").arg(i);
            }
            last = journal.addMemo(m);
        }
        for (int i = 0; i < kMemos; ++i) {
            const DateTime at = DateTime::fromLocal(day, QTime(rng.bounded(24), rng.bounded(60)));
            // Hangul, Latin text and a secured placeholder stand in one line, so the painted text
            // is not all of one script.
            Memo m(Memo::newId(), DateTime::fromLocal(day, QTime(0, 0)), at,
                   QStringLiteral("메모 %1 {{SECURED:0}} notes about the day").arg(i), at);
            // Every fourth memo names an image, 75 of the 300.
            if (i % 4 == 0) {
                m.imagePaths = {QStringLiteral("images/a.jpg")};
            }
            last = journal.addMemo(m);
        }
        // Waits for the last write alone, which relies on the writes finishing in the order they
        // were issued.
        FutureWaiter::result(last);
    }
};

// Built on the first call, which comes after main() has created the application. Both benchmarks
// call it ahead of their loops, so filling the store is not measured.
BusyDay &busyDay() {
    static BusyDay d;
    return d;
}

void BM_TimelinePaintBands(benchmark::State &state) {
    MemoCommands commands(busyDay().journal);
    SecurityService security(busyDay().journal, busyDay().platform);
    TimelineViewWidget view(busyDay().day, true, commands, security, busyDay().platform);
    view.resize(kWidth, kViewportHeight);
    view.show();
    // Lets the show and layout events run before the canvas width is read for the frame.
    QApplication::processEvents();
    TimelineCanvas *canvas = view.canvas();
    QImage frame(canvas->width(), kViewportHeight, QImage::Format_ARGB32_Premultiplied);
    double worstMs = 0;
    for (auto _ : state) {
        // The step is a quarter of the viewport: bands start at 0, 200, 400 and so on, so
        // neighbours share 600 of their 800 pixels and an expensive spot is met at several scroll
        // positions.
        for (int top = 0; top < TimelineCanvas::kHeight; top += kViewportHeight / 4) {
            const QRect band(0, top, canvas->width(), kViewportHeight);
            QElapsedTimer timer;
            timer.start();
            // The band's top left corner lands at the frame's origin, so one frame of viewport
            // height serves them all. Empty flags leave out the window background and child
            // widgets, so only the canvas's own painting is timed.
            canvas->render(&frame, QPoint(), QRegion(band), QWidget::RenderFlags());
            worstMs = std::max(worstMs, timer.nsecsElapsed() / 1e6);
        }
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["items"] = static_cast<double>(canvas->items().size());
}

void BM_TimelineRebuild(benchmark::State &state) {
    MemoCommands commands(busyDay().journal);
    SecurityService security(busyDay().journal, busyDay().platform);
    TimelineViewWidget view(busyDay().day, true, commands, security, busyDay().platform);
    view.resize(kWidth, kViewportHeight);
    // The view is not shown and no events run here, so the loop holds the rebuild without any
    // painting.
    for (auto _ : state) {
        view.rebuild();
    }
}

}  // namespace

BENCHMARK(BM_TimelinePaintBands)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TimelineRebuild)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    LocalTimeZone::readOnce();  // as the program does
    // Qt reads the variable while QApplication is constructed, so it is set first. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
