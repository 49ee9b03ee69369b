#pragma once

#include "core/search/memo_search_hits.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class HiveService;

// Memo search for the search screen. Queries run on a worker thread over an index of
// the memo texts (MemoSearchIndex) that is built in slices on worker threads, from
// start-up (prepare()) or else from the first query, and from then on follows every
// change of the memo box (HiveService::memoChanges), so a query costs the
// user-interface thread no more than handing over the changes since the previous one.
// The box itself is handed over a slice of records per turn of the event loop, a few
// milliseconds each, so a full answer needs the event loop running. The application
// makes one.
class MemoSearchService {
public:
    enum class Answers {
        // One result: the full answer.
        fullOnly,
        // While the index is still being built, first the memos found in the part built
        // so far (MemoSearchHits::isPartial), then the full answer as the last result.
        partialFirst,
    };

    // Searches the memos of `journal`.
    explicit MemoSearchService(HiveService &journal);
    // Queries and build steps under way on workers end on their own; their answers
    // still reach the futures.
    ~MemoSearchService();
    MemoSearchService(const MemoSearchService &) = delete;
    MemoSearchService &operator=(const MemoSearchService &) = delete;

    // The memos whose content contains `query`, ordered as MemoSearchIndex::search
    // orders them. User-interface thread only, like HiveService; the first query of an
    // opened box starts handing over its records unless prepare() did. A query still
    // waiting when the box is closed is answered from the next box searched.
    QFuture<MemoSearchHits> search(const QString &query, Answers answers = Answers::fullOnly);
    // Starts building the index on worker threads ahead of the first query, so that its
    // answer does not wait for every text to be indexed. User-interface thread only.
    void prepare();

private:
    // What the workers share.
    struct Shared;

    std::shared_ptr<Shared> handOver();
    void handOverSlice(bool first);

    HiveService &m_journal;
    std::shared_ptr<Shared> m_shared;
    // True once the records of the open box are being handed over, or are; until then
    // changes need not be recorded. A change of a memo whose slice is yet to come wins
    // over its record in that slice (MemoSearchIndex::apply).
    bool m_handingOver = false;
    std::optional<QString> m_lastHanded;  // id of the last memo handed over
    // Counts resets of the box, so that the slices queued for a box before stop.
    quint64 m_generation = 0;
    // Receiver of the memo box's signals and of the queued hand-over steps; declared
    // last, so they stop first when the service goes.
    QObject m_context;
};
