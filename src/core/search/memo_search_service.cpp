#include "core/search/memo_search_service.h"

#include "core/box/box_value.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo.h"
#include "core/journal/memo_change_notifier.h"
#include "core/search/memo_search_index.h"

#include <QHash>
#include <QMetaObject>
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
// Records copied from the box per turn of the user-interface thread's event loop when
// an index starts: a few milliseconds even in a box so large that every record is a
// cache miss, so the window goes on responding while the workers are handed the box.
constexpr qsizetype kHandOverRecords = 1000;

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
    QMutex pendingMutex;  // guards restart, records, lastRecords and changes
    // The index is to start again from the records that follow.
    bool restart = false;
    // The next records of the box in key order, and whether the last of them is here.
    QList<BoxValue> records;
    bool lastRecords = false;
    // The latest record of each memo changed since the workers last caught up; absent
    // when deleted.
    QHash<QString, std::optional<BoxValue>> changes;
};

struct State {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    bool watching = false;
    // True once the records of the open box are being handed over, or are; until then
    // changes need not be recorded. A change of a memo whose slice is yet to come wins
    // over its record in that slice (MemoSearchIndex::apply).
    bool handingOver = false;
    std::optional<QString> lastHanded;  // id of the last memo handed over
    // Counts resets of the box, so that the slices queued for a box before stop.
    quint64 generation = 0;
};

State &state() {
    static State s;
    return s;
}

void watchMemoBox(State &s) {
    MemoChangeNotifier &notifier = HiveService::memoChanges();
    QObject::connect(&notifier, &MemoChangeNotifier::memoChanged, [](const QString &id) {
        State &s = state();
        if (!s.handingOver) {
            return;
        }
        std::optional<BoxValue> record = HiveService::getMemoRecord(id);
        const QMutexLocker locker(&s.shared->pendingMutex);
        s.shared->changes.insert(id, std::move(record));
    });
    QObject::connect(&notifier, &MemoChangeNotifier::memosReset, [] {
        State &s = state();
        s.handingOver = false;
        s.lastHanded.reset();
        ++s.generation;
        const QMutexLocker locker(&s.shared->pendingMutex);
        s.shared->restart = false;
        s.shared->records.clear();
        s.shared->lastRecords = false;
        s.shared->changes.clear();
    });
    s.watching = true;
}

void advanceOnWorker(const std::shared_ptr<Shared> &shared);

// Hands the workers the next slice of the box's records, the first one starting a new
// index, and queues the slice after it on the event loop until the last is handed.
void handOverSlice(State &s, bool first) {
    QList<BoxValue> records = HiveService::getMemoRecordsAfter(s.lastHanded, kHandOverRecords);
    const bool last = records.size() < kHandOverRecords;
    if (!records.isEmpty()) {
        s.lastHanded = records.constLast().recordAs<Memo>()->id;
    }
    {
        const QMutexLocker locker(&s.shared->pendingMutex);
        s.shared->restart = s.shared->restart || first;
        s.shared->records.append(std::move(records));
        s.shared->lastRecords = last;
    }
    if (last) {
        return;
    }
    QMetaObject::invokeMethod(
        &HiveService::memoChanges(),
        [generation = s.generation] {
            State &s = state();
            if (s.generation == generation) {
                handOverSlice(s, false);
                advanceOnWorker(s.shared);
            }
        },
        Qt::QueuedConnection);
}

// Makes sure the workers will see the box as it is now. The first call after the box
// was opened hands over the first slice of its records; the rest follow a slice per
// turn of the event loop. Otherwise costs nothing here.
std::shared_ptr<Shared> handOver() {
    State &s = state();
    if (!s.watching) {
        watchMemoBox(s);
    }
    if (!s.handingOver) {
        s.handingOver = true;
        handOverSlice(s, true);
    }
    return s.shared;
}

// Brings the index up to date with what was handed over; a restart starts a new
// build. Worker thread, with indexMutex held.
void catchUp(Shared &shared) {
    bool restart = false;
    QList<BoxValue> records;
    bool lastRecords = false;
    QHash<QString, std::optional<BoxValue>> changes;
    {
        const QMutexLocker pendingLocker(&shared.pendingMutex);
        restart = std::exchange(shared.restart, false);
        records.swap(shared.records);
        lastRecords = std::exchange(shared.lastRecords, false);
        changes.swap(shared.changes);
    }
    if (restart) {
        // A new index, and the old one freed on the side: freeing a large one takes long
        // enough to hold up the first answer.
        auto old = std::exchange(shared.index, std::make_shared<MemoSearchIndex>());
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
        shared.index->startReset();
    }
    if (!records.isEmpty() || lastRecords) {
        shared.index->add(std::move(records), lastRecords);
    }
    // After the records: a change wins over the record of its memo in any slice, taken
    // before it or yet to come.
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
// answers the queries that wait for it; one that runs out of records before the last
// is handed over waits for the next slice (advanceOnWorker).
void buildStep(const std::shared_ptr<Shared> &shared) {
    const QMutexLocker indexLocker(&shared->indexMutex);
    catchUp(*shared);
    if (!shared->index->indexMore(kSliceRecords)) {
        QThreadPool::globalInstance()->start([shared] { buildStep(shared); });
        return;
    }
    shared->building = false;
    if (shared->index->isComplete()) {
        answerWaiting(*shared);
    }
}

// With indexMutex held.
void keepBuilding(const std::shared_ptr<Shared> &shared) {
    if (!shared->building && shared->index->unindexedCount() > 0) {
        shared->building = true;
        QThreadPool::globalInstance()->start([shared] { buildStep(shared); });
    }
}

// Has a worker take in what was handed over and build on.
void advanceOnWorker(const std::shared_ptr<Shared> &shared) {
    QThreadPool::globalInstance()->start([shared] {
        const QMutexLocker indexLocker(&shared->indexMutex);
        catchUp(*shared);
        if (shared->index->isComplete()) {
            answerWaiting(*shared);
        }
        keepBuilding(shared);
    });
}

}  // namespace

void MemoSearchService::prepare() {
    advanceOnWorker(handOver());
}

QFuture<MemoSearchHits> MemoSearchService::search(const QString &query, Answers answers) {
    auto promise = std::make_shared<QPromise<MemoSearchHits>>();
    promise->start();
    QFuture<MemoSearchHits> future = promise->future();
    QThreadPool::globalInstance()->start([shared = handOver(), query, answers, promise] {
        const QMutexLocker indexLocker(&shared->indexMutex);
        catchUp(*shared);
        // A small box is indexed within the query itself; a large one answers at once
        // from what is indexed, and in full once the whole box is handed over and built.
        if (shared->index->unindexedCount() <= kSliceRecords &&
            shared->index->indexMore(kSliceRecords) && shared->index->isComplete()) {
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
