#include "core/search/memo_search_service.h"

#include "core/box/box_value.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_change_notifier.h"
#include "core/search/memo_search_index.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Records folded per step of a build: a few milliseconds, the longest a query waits for
// the builder.
constexpr qsizetype kSliceRecords = 1000;

// A query answered from a partial index, waiting for the full answer.
struct Waiting {
    QString query;
    std::shared_ptr<QPromise<MemoSearchHits>> promise;
};

// What the workers share. Lock order: indexMutex, then pendingMutex.
struct Shared {
    // Guards index, building and waiting: one worker brings the index up to date and
    // builds or scans it at a time.
    QMutex indexMutex;
    std::shared_ptr<MemoSearchIndex> index = std::make_shared<MemoSearchIndex>();
    bool building = false;  // a build step is queued or running
    std::vector<Waiting> waiting;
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

// Brings the index up to date with what was handed over; a new snapshot starts a new
// build. Worker thread, with indexMutex held.
void catchUp(Shared &shared) {
    std::optional<QList<BoxValue>> snapshot;
    QHash<QString, std::optional<BoxValue>> changes;
    {
        const QMutexLocker pendingLocker(&shared.pendingMutex);
        snapshot.swap(shared.snapshot);
        changes.swap(shared.changes);
    }
    if (snapshot) {
        // A new index, and the old one freed on the side: freeing a large one takes long
        // enough to hold up the first answer.
        auto old = std::exchange(shared.index, std::make_shared<MemoSearchIndex>());
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
        shared.index->startReset(std::move(*snapshot));
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        shared.index->apply(it.key(), it.value());
    }
}

// With indexMutex held.
void answerWaiting(Shared &shared) {
    for (Waiting &w : std::exchange(shared.waiting, {})) {
        w.promise->addResult(shared.index->search(w.query));
        w.promise->finish();
    }
}

// Worker: one step of the build; queues the next one, so that other work on the pool
// (pictures of cards) gets its turn between steps. The step that completes the index
// answers the queries that wait for it.
void buildStep(const std::shared_ptr<Shared> &shared) {
    const QMutexLocker indexLocker(&shared->indexMutex);
    catchUp(*shared);
    if (!shared->index->indexMore(kSliceRecords)) {
        QThreadPool::globalInstance()->start([shared] { buildStep(shared); });
        return;
    }
    shared->building = false;
    answerWaiting(*shared);
}

// With indexMutex held.
void keepBuilding(const std::shared_ptr<Shared> &shared) {
    if (!shared->building && !shared->index->isComplete()) {
        shared->building = true;
        QThreadPool::globalInstance()->start([shared] { buildStep(shared); });
    }
}

}  // namespace

void MemoSearchService::prepare() {
    QThreadPool::globalInstance()->start([shared = handOver()] {
        const QMutexLocker indexLocker(&shared->indexMutex);
        catchUp(*shared);
        keepBuilding(shared);
    });
}

QFuture<MemoSearchHits> MemoSearchService::search(const QString &query, Answers answers) {
    auto promise = std::make_shared<QPromise<MemoSearchHits>>();
    promise->start();
    QFuture<MemoSearchHits> future = promise->future();
    QThreadPool::globalInstance()->start([shared = handOver(), query, answers, promise] {
        const QMutexLocker indexLocker(&shared->indexMutex);
        catchUp(*shared);
        // A small box is indexed within the query itself; a large one answers at once
        // from what is indexed, and in full once the builder is done.
        if (shared->index->unindexedCount() <= kSliceRecords &&
            shared->index->indexMore(kSliceRecords)) {
            answerWaiting(*shared);
            promise->addResult(shared->index->search(query));
            promise->finish();
            return;
        }
        if (answers == Answers::partialFirst) {
            promise->addResult(shared->index->search(query));
        }
        shared->waiting.push_back({query, promise});
        keepBuilding(shared);
    });
    return future;
}
