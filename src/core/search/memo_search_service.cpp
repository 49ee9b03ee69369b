#include "core/search/memo_search_service.h"

#include "core/box/box_value.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_change_notifier.h"
#include "core/search/memo_search_index.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent>

#include <memory>
#include <optional>

namespace {

// What the workers share. Lock order: indexMutex, then pendingMutex.
struct Shared {
    QMutex indexMutex;  // guards index: one query brings it up to date and scans at a time
    MemoSearchIndex index;
    QMutex pendingMutex;  // guards snapshot and changes
    // Every record of the box, when the index is to start again from them.
    std::optional<QList<BoxValue>> snapshot;
    // The latest record of each memo changed since the last query; absent when deleted.
    QHash<QString, std::optional<BoxValue>> changes;
};

struct State {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    bool watching = false;
    // True once the index holds, or has been handed, the records of the open box; until
    // then changes need not be recorded.
    bool built = false;
};

State &state() {
    static State s;
    return s;
}

void watchMemoBox(State &s) {
    MemoChangeNotifier &notifier = HiveService::memoChanges();
    QObject::connect(&notifier, &MemoChangeNotifier::memoChanged, [](const QString &id) {
        State &s = state();
        if (!s.built) {
            return;
        }
        std::optional<BoxValue> record = HiveService::getMemoRecord(id);
        const QMutexLocker locker(&s.shared->pendingMutex);
        s.shared->changes.insert(id, std::move(record));
    });
    QObject::connect(&notifier, &MemoChangeNotifier::memosReset, [] {
        State &s = state();
        s.built = false;
        const QMutexLocker locker(&s.shared->pendingMutex);
        s.shared->snapshot.reset();
        s.shared->changes.clear();
    });
    s.watching = true;
}

// Makes sure the workers will see the box as it is now. Takes the snapshot of all
// records on the first call after the box was opened; otherwise costs nothing here.
std::shared_ptr<Shared> handOver() {
    State &s = state();
    if (!s.watching) {
        watchMemoBox(s);
    }
    if (!s.built) {
        QList<BoxValue> records = HiveService::getAllMemoRecords();
        const QMutexLocker locker(&s.shared->pendingMutex);
        s.shared->snapshot = std::move(records);
        s.shared->changes.clear();
        s.built = true;
    }
    return s.shared;
}

// Brings the index up to date with what was handed over. Worker thread, with
// indexMutex held.
void catchUp(Shared &shared) {
    std::optional<QList<BoxValue>> snapshot;
    QHash<QString, std::optional<BoxValue>> changes;
    {
        const QMutexLocker pendingLocker(&shared.pendingMutex);
        snapshot.swap(shared.snapshot);
        changes.swap(shared.changes);
    }
    if (snapshot) {
        shared.index.reset(*snapshot);
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        shared.index.apply(it.key(), it.value());
    }
}

}  // namespace

void MemoSearchService::prepare() {
    QThreadPool::globalInstance()->start([shared = handOver()] {
        const QMutexLocker indexLocker(&shared->indexMutex);
        catchUp(*shared);
    });
}

QFuture<MemoSearchHits> MemoSearchService::search(const QString &query) {
    return QtConcurrent::run([shared = handOver(), query] {
        const QMutexLocker indexLocker(&shared->indexMutex);
        catchUp(*shared);
        return shared->index.search(query);
    });
}
