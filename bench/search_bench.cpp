// Memo search over a journal of 100,000 memos (mixed Korean and English text, some words
// capitalised), against the plain loop that lower-cases every stored text and scans it.
// The target is a median query time under 50 ms; compare the "median" lines. A query
// takes the snapshot of stored records on the user-interface thread and searches the
// folded texts of the index (warm: texts folded by an earlier query). The cold line is
// the first query of a search screen, which folds every text once; the screen runs
// queries off the user-interface thread, so only the snapshot blocks it.
#include "services/hive_service.h"
#include "services/memo_search_index.h"

#include "bench_journal.h"
#include "utils/future_waiter.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kMemoCount = 100000;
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

void BM_PlainLowerCaseScan(benchmark::State &state) {
    journal();
    const QString query = queries()[state.range(0)];
    for (auto _ : state) {
        const QString folded = query.toLower();
        QList<Memo> found;
        for (const Memo &memo : HiveService::getAllMemos()) {
            if (memo.content.toLower().contains(folded)) {
                found.append(memo);
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_IndexQuery(benchmark::State &state) {
    journal();
    const QString query = queries()[state.range(0)];
    MemoSearchIndex index;
    index.search(MemoSearchIndex::snapshotStored(), query);
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<Memo> found = index.search(MemoSearchIndex::snapshotStored(), query);
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_IndexSnapshotOnly(benchmark::State &state) {
    journal();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MemoSearchIndex::snapshotStored());
    }
}

void BM_IndexColdQuery(benchmark::State &state) {
    journal();
    for (auto _ : state) {
        MemoSearchIndex index;
        benchmark::DoNotOptimize(index.search(MemoSearchIndex::snapshotStored(), queries()[0]));
    }
}

}  // namespace

BENCHMARK(BM_PlainLowerCaseScan)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IndexQuery)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IndexSnapshotOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IndexColdQuery)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
