#include "core/search/memo_search_service.h"

#include "core/box/box_value.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo.h"
#include "core/journal/memo_change_notifier.h"
#include "core/journal/stored_memo.h"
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

}  // namespace

// What the workers share, and the steps they take. Lock order: indexMutex, then
// pendingMutex.
struct MemoSearchService::Shared {
    // A query answered from a partial index, waiting for the full answer.
    struct Waiting {
        QString query;
        std::shared_ptr<QPromise<MemoSearchHits>> promise;
    };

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

    // Brings the index up to date with what was handed over; a restart starts a new
    // build. Worker thread, with indexMutex held.
    void catchUp() {
        bool restartNow = false;
        QList<BoxValue> handed;
        bool lastHanded = false;
        QHash<QString, std::optional<BoxValue>> changed;
        {
            const QMutexLocker pendingLocker(&pendingMutex);
            restartNow = std::exchange(restart, false);
            handed.swap(records);
            lastHanded = std::exchange(lastRecords, false);
            changed.swap(changes);
        }
        if (restartNow) {
            // A new index, and the old one freed on the side: freeing a large one takes
            // long enough to hold up the first answer.
            auto old = std::exchange(index, std::make_shared<MemoSearchIndex>());
            QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
            index->startReset();
        }
        if (!handed.isEmpty() || lastHanded) {
            index->add(std::move(handed), lastHanded);
        }
        // After the records: a change wins over the record of its memo in any slice, taken
        // before it or yet to come.
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            index->apply(it.key(), it.value());
        }
    }

    // With indexMutex held.
    void answerWaiting() {
        for (Waiting &w : std::exchange(waiting, {})) {
            w.promise->addResult(index->search(w.query));
            w.promise->finish();
        }
    }

    // Worker: one step of the build; queues the next one, so that other work on the pool
    // (pictures of cards) gets its turn between steps. The step that completes the index
    // answers the queries that wait for it; one that runs out of records before the last
    // is handed over waits for the next slice (advanceOnWorker).
    static void buildStep(const std::shared_ptr<Shared> &shared) {
        const QMutexLocker indexLocker(&shared->indexMutex);
        shared->catchUp();
        if (!shared->index->indexMore(kSliceRecords)) {
            QThreadPool::globalInstance()->start([shared] { buildStep(shared); });
            return;
        }
        shared->building = false;
        if (shared->index->isComplete()) {
            shared->answerWaiting();
        }
    }

    // With indexMutex held.
    static void keepBuilding(const std::shared_ptr<Shared> &shared) {
        if (!shared->building && shared->index->unindexedCount() > 0) {
            shared->building = true;
            QThreadPool::globalInstance()->start([shared] { buildStep(shared); });
        }
    }

    // Has a worker take in what was handed over and build on.
    static void advanceOnWorker(const std::shared_ptr<Shared> &shared) {
        QThreadPool::globalInstance()->start([shared] {
            const QMutexLocker indexLocker(&shared->indexMutex);
            shared->catchUp();
            if (shared->index->isComplete()) {
                shared->answerWaiting();
            }
            keepBuilding(shared);
        });
    }
};

MemoSearchService::MemoSearchService(HiveService &journal)
    : m_journal(journal), m_shared(std::make_shared<Shared>()) {
    MemoChangeNotifier &notifier = m_journal.memoChanges();
    QObject::connect(&notifier, &MemoChangeNotifier::memoChanged, &m_context,
                     [this](const QString &id) {
                         if (!m_handingOver) {
                             return;
                         }
                         std::optional<BoxValue> record = m_journal.getMemoRecord(id);
                         const QMutexLocker locker(&m_shared->pendingMutex);
                         m_shared->changes.insert(id, std::move(record));
                     });
    QObject::connect(&notifier, &MemoChangeNotifier::memosChanged, &m_context,
                     [this](const QStringList &ids) {
                         if (!m_handingOver) {
                             return;
                         }
                         const QMutexLocker locker(&m_shared->pendingMutex);
                         for (const QString &id : ids) {
                             m_shared->changes.insert(id, m_journal.getMemoRecord(id));
                         }
                     });
    QObject::connect(&notifier, &MemoChangeNotifier::memosReset, &m_context, [this] {
        m_handingOver = false;
        m_lastHanded.reset();
        ++m_generation;
        const QMutexLocker locker(&m_shared->pendingMutex);
        m_shared->restart = false;
        m_shared->records.clear();
        m_shared->lastRecords = false;
        m_shared->changes.clear();
    });
}

MemoSearchService::~MemoSearchService() = default;

// Hands the workers the next slice of the box's records, the first one starting a new
// index, and queues the slice after it on the event loop until the last is handed.
void MemoSearchService::handOverSlice(bool first) {
    QList<BoxValue> records = m_journal.getMemoRecordsAfter(m_lastHanded, kHandOverRecords);
    const bool last = records.size() < kHandOverRecords;
    if (!records.isEmpty()) {
        m_lastHanded = records.constLast().recordAs<StoredMemo>()->id();
    }
    {
        const QMutexLocker locker(&m_shared->pendingMutex);
        m_shared->restart = m_shared->restart || first;
        m_shared->records.append(std::move(records));
        m_shared->lastRecords = last;
    }
    if (last) {
        return;
    }
    QMetaObject::invokeMethod(
        &m_context,
        [this, generation = m_generation] {
            if (m_generation == generation) {
                handOverSlice(false);
                Shared::advanceOnWorker(m_shared);
            }
        },
        Qt::QueuedConnection);
}

// Makes sure the workers will see the box as it is now. The first call after the box
// was opened hands over the first slice of its records; the rest follow a slice per
// turn of the event loop. Otherwise costs nothing here.
std::shared_ptr<MemoSearchService::Shared> MemoSearchService::handOver() {
    if (!m_handingOver) {
        m_handingOver = true;
        handOverSlice(true);
    }
    return m_shared;
}

void MemoSearchService::prepare() {
    Shared::advanceOnWorker(handOver());
}

QFuture<MemoSearchHits> MemoSearchService::search(const QString &query, Answers answers) {
    auto promise = std::make_shared<QPromise<MemoSearchHits>>();
    promise->start();
    QFuture<MemoSearchHits> future = promise->future();
    QThreadPool::globalInstance()->start([shared = handOver(), query, answers, promise] {
        const QMutexLocker indexLocker(&shared->indexMutex);
        shared->catchUp();
        // A small box is indexed within the query itself; a large one answers at once
        // from what is indexed, and in full once the whole box is handed over and built.
        if (shared->index->unindexedCount() <= kSliceRecords &&
            shared->index->indexMore(kSliceRecords) && shared->index->isComplete()) {
            shared->answerWaiting();
            promise->addResult(shared->index->search(query));
            promise->finish();
            return;
        }
        if (answers == Answers::partialFirst) {
            promise->addResult(shared->index->search(query));
        }
        shared->waiting.push_back({query, promise});
        Shared::keepBuilding(shared);
    });
    return future;
}
