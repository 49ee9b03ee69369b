// Memo search over a journal of 100,000 memos (mixed Korean and English text, some words
// capitalised), against the plain loop that lower-cases every stored text and scans it,
// measured in the same run. The target is a median query time under 50 ms: compare the
// "median" lines of BM_Query and BM_QueryAfterEdit with BM_PlainLowerCaseScan.
//
// BM_Query is the whole answer as the search screen waits for it (hand-over, worker,
// result), index warm. BM_QueryAfterEdit changes one memo before each query, so the
// index also takes in the change. BM_UiThreadPerQuery counts only the time the
// user-interface thread spends in MemoSearchService::search, which must stay far below
// one 16 ms frame. BM_FirstQuery is the first query's work done the plain way: a copy of
// all records in one go ("ui_ms", user-interface thread CPU time), then the folding of
// every text. BM_FirstAnswerAfterOpen is the query a user could make right after
// start-up, while the index is still being built in the background: "first_ms" is the
// wait for the first answer (partial while the build goes on; target under 100 ms), the
// iteration time the wait for the full one, and "ui_max_ms" the longest the
// user-interface thread was busy at a stretch meanwhile (CPU time of one call or one
// event): compare it with BM_FirstQuery's "ui_ms".
#include "core/journal/hive_service.h"
#include "core/platform/local_time_zone.h"
#include "core/search/memo_search_index.h"
#include "core/search/memo_search_service.h"

#include "bench_journal.h"
#include "core/box/box.h"
#include "core/common/future_waiter.h"
#include "cpu_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>

namespace {

// Times each event it delivers on the user-interface thread, in that thread's CPU time.
class PauseTimingApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        if (QThread::currentThread() != thread()) {
            return QCoreApplication::notify(receiver, event);
        }
        const double start = threadCpuMs();
        const bool handled = QCoreApplication::notify(receiver, event);
        m_longestMs = std::max(m_longestMs, threadCpuMs() - start);
        return handled;
    }
    // The longest event since the last call.
    double takeLongestMs() { return std::exchange(m_longestMs, 0.0); }

private:
    double m_longestMs = 0;
};

PauseTimingApplication *application() {
    return static_cast<PauseTimingApplication *>(QCoreApplication::instance());
}

const int kMemoCount = BenchJournal::memoCount(100000);
constexpr int kDays = 1000;
const QDate kFirstDay(2023, 1, 1);

BenchJournal &journal() {
    // One memo in 500 mentions the rare words that the narrow query looks for.
    static BenchJournal j(kMemoCount, kDays, kFirstDay, 7, [](Memo &m, QRandomGenerator &rng) {
        if (rng.bounded(500) == 0) {
            m.content += QStringLiteral(" Trip to Jeju");
        }
    });
    return j;
}

const QStringList &queries() {
    static const QStringList q = {QStringLiteral("trip"), QStringLiteral("회의 점심"),
                                  QStringLiteral("MEETING notes"), QStringLiteral("straße")};
    return q;
}

// The search of this process, as the application makes one.
MemoSearchService &searchService() {
    static MemoSearchService service(journal().hive());
    return service;
}

MemoSearchHits answer(const QString &query) {
    return FutureWaiter::result(searchService().search(query));
}

// Rewrites one stored memo, as an edit or a synced change would.
void editOneMemo(QRandomGenerator &rng) {
    static const QList<Memo> all = journal().hive().getAllMemos();
    Memo memo = all[rng.bounded(all.size())];
    memo.content += QStringLiteral(" edited");
    FutureWaiter::result(journal().hive().addMemo(memo));
}

void BM_PlainLowerCaseScan(benchmark::State &state) {
    journal();
    const QString query = queries()[state.range(0)];
    for (auto _ : state) {
        const QString folded = query.toLower();
        QList<Memo> found;
        for (const Memo &memo : journal().hive().getAllMemos()) {
            if (memo.content.toLower().contains(folded)) {
                found.append(memo);
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Query(benchmark::State &state) {
    journal();
    const QString query = queries()[state.range(0)];
    answer(query);
    qsizetype hits = 0;
    for (auto _ : state) {
        hits = answer(query).size();
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_QueryAfterEdit(benchmark::State &state) {
    journal();
    const QString query = queries()[state.range(0)];
    answer(query);
    QRandomGenerator rng(3);
    for (auto _ : state) {
        state.PauseTiming();
        editOneMemo(rng);
        state.ResumeTiming();
        benchmark::DoNotOptimize(answer(query));
    }
}

void BM_UiThreadPerQuery(benchmark::State &state) {
    journal();
    const QString query = queries()[state.range(0)];
    answer(query);
    QRandomGenerator rng(5);
    for (auto _ : state) {
        editOneMemo(rng);
        QElapsedTimer timer;
        timer.start();
        QFuture<MemoSearchHits> running = searchService().search(query);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        FutureWaiter::result(running);
    }
}

void BM_FirstQuery(benchmark::State &state) {
    journal();
    double uiMs = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        const QList<BoxValue> records = journal().hive().getMemoBox().values();
        uiMs = threadCpuMs() - start;
        MemoSearchIndex index;
        index.reset(records);
        benchmark::DoNotOptimize(index.search(queries()[0]));
    }
    state.counters["ui_ms"] = uiMs;
}

void BM_FirstAnswerAfterOpen(benchmark::State &state) {
    journal();
    const QString dir = journal().hive().directory();
    double firstMs = 0;
    double uiMaxMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        journal().hive().close();
        journal().hive().init(dir);
        application()->takeLongestMs();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double callsStart = threadCpuMs();
        // What start-up does once the window is drawn, then the query at once.
        searchService().prepare();
        QFuture<MemoSearchHits> answers =
            searchService().search(queries()[0], MemoSearchService::Answers::partialFirst);
        const double callsMs = threadCpuMs() - callsStart;
        benchmark::DoNotOptimize(answers.resultAt(0));
        firstMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        // The rest of the build goes on while the user-interface thread serves events.
        FutureWaiter::waitFor(answers);
        uiMaxMs = std::max(callsMs, application()->takeLongestMs());
    }
    state.counters["first_ms"] = firstMs;
    state.counters["ui_max_ms"] = uiMaxMs;
}

}  // namespace

BENCHMARK(BM_PlainLowerCaseScan)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Real time: the calling thread mostly waits for the worker, and the library's minimum
// run time would otherwise be counted in the caller's little CPU time.
BENCHMARK(BM_Query)
    ->DenseRange(0, 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_QueryAfterEdit)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
// A fixed count: with manual time, the library would otherwise run queries until their
// small user-interface share alone added up to its minimum time (minutes of worker time).
BENCHMARK(BM_UiThreadPerQuery)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstQuery)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstAnswerAfterOpen)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    LocalTimeZone::readOnce();  // as the program does
    PauseTimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
