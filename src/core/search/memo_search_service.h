#pragma once

#include "core/search/memo_search_hits.h"

#include <QFuture>
#include <QString>

// Memo search for the search screen. Queries run on a worker thread over an index of
// folded memo texts (MemoSearchIndex) that is built in slices on worker threads, from
// start-up (prepare()) or else from the first query, and from then on follows every
// change of the memo box (HiveService::memoChanges), so a query costs the
// user-interface thread no more than handing over the changes since the previous one.
// The box itself is handed over a slice of records per turn of the event loop, a few
// milliseconds each, so a full answer needs the event loop running.
class MemoSearchService {
public:
    enum class Answers {
        // One result: the full answer.
        fullOnly,
        // While the index is still being built, first the memos found in the part built
        // so far (MemoSearchHits::isPartial), then the full answer as the last result.
        partialFirst,
    };

    // The memos whose content contains `query`, ordered as MemoSearchIndex::search
    // orders them. User-interface thread only, like HiveService; the first query of an
    // opened box starts handing over its records unless prepare() did. A query still
    // waiting when the box is closed is answered from the next box searched.
    static QFuture<MemoSearchHits> search(const QString &query,
                                          Answers answers = Answers::fullOnly);
    // Starts building the index on worker threads ahead of the first query, so that its
    // answer does not wait for every text to be folded. User-interface thread only.
    static void prepare();
};
