#pragma once

#include "core/journal/hive_service.h"
#include "core/journal/memo.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

// A storage service opened on a temporary directory and filled with `count` memos of
// mixed text spread over `days` days from `firstDay`, at random times of day.
// `customize` may change each memo before it is stored. Closes the storage when gone.
class BenchJournal {
public:
    BenchJournal(int count, int days, const QDate &firstDay, quint32 seed,
                 const std::function<void(Memo &, QRandomGenerator &)> &customize = {});

    // `count`, or the number of memos in TARNO_BENCH_MEMOS when set: benchmarks run at
    // another scale (e.g. 1000000) on request.
    static int memoCount(int count);

    HiveService &hive() { return m_journal; }

private:
    QTemporaryDir m_dir;
    HiveService m_journal;
};
