/*
 * Issues the memo writes back to back and blocks once at the end, so the journal is filled before
 * the constructor returns.
 */
#include "bench_journal.h"

#include "bench_text.h"
#include "core/common/future_waiter.h"

BenchJournal::BenchJournal(int count, int days, const QDate &firstDay, quint32 seed,
                           const std::function<void(Memo &, QRandomGenerator &)> &customize) {
    m_journal.init(m_dir.path());
    QRandomGenerator rng(seed);
    QFuture<void> last;
    for (int i = 0; i < count; ++i) {
        // The upper bound is exclusive: 1000 days give offsets 0 to 999.
        const QDate day = firstDay.addDays(rng.bounded(days));
        const DateTime date = DateTime::fromLocal(day, QTime(12, 0));
        const DateTime at = DateTime::fromLocal(day, QTime(rng.bounded(24), rng.bounded(60)));
        Memo memo(Memo::newId(), date, at, BenchText::memoText(rng), at);
        if (customize) {
            customize(memo, rng);
        }
        last = m_journal.addMemo(memo);
    }
    // Only the last write is awaited, which relies on writes finishing in issue order.
    FutureWaiter::result(last);
}

int BenchJournal::memoCount(int count) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TARNO_BENCH_MEMOS", &ok);
    // Unset, non-numeric, zero or negative values fall back to `count`.
    return ok && n > 0 ? n : count;
}
