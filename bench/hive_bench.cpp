// getMemosForDate on a journal of 100,000 memos spread over about three years, against
// the plain scan of every memo that a day view would otherwise need; and the walk over
// every record that a sync snapshot takes on the interface thread.
#include "core/box/box.h"
#include "core/common/future_waiter.h"
#include "core/journal/hive_service.h"
#include "core/journal/stored_memo.h"
#include "core/platform/local_time_zone.h"

#include "bench_journal.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const int kMemoCount = BenchJournal::memoCount(100000);
constexpr int kDays = 1000;
const QDate kFirstDay(2023, 1, 1);

BenchJournal &journal() {
    static BenchJournal j(kMemoCount, kDays, kFirstDay, 42, [](Memo &m, QRandomGenerator &rng) {
        if (rng.bounded(4) == 0) {
            m.imagePaths = {QStringLiteral("memo_images/1712345678901_photo.jpg")};
        }
    });
    return j;
}

void BM_getMemosForDate(benchmark::State &state) {
    journal();
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            journal().hive().getMemosForDate(kFirstDay.addDays(day++ % kDays)));
    }
}
BENCHMARK(BM_getMemosForDate)->Unit(benchmark::kMicrosecond);

// Baseline: the same answer from a scan of every memo.
void BM_scanAllMemosForDate(benchmark::State &state) {
    journal();
    int day = 0;
    for (auto _ : state) {
        const QDate d = kFirstDay.addDays(day++ % kDays);
        QList<Memo> result;
        for (const auto &[key, value] : journal().hive().getMemoBox().entries()) {
            const StoredMemo *m = value.recordAs<StoredMemo>();
            if (m != nullptr && m->date().date() == d) {
                m->appendTo(result);
            }
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_scanAllMemosForDate)->Unit(benchmark::kMillisecond);

// Every record, as a sync snapshot takes them on the interface thread.
void BM_getAllMemoRecords(benchmark::State &state) {
    journal();
    for (auto _ : state) {
        benchmark::DoNotOptimize(journal().hive().getAllMemoRecords());
    }
}
BENCHMARK(BM_getAllMemoRecords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    LocalTimeZone::readOnce();  // as the program does
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("getMemosForDate over %d memos on %d days (target: under 1 ms per call)\n",
                kMemoCount, kDays);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
