#pragma once

#include "core/search/memo_search_hits.h"

#include <QFuture>
#include <QString>

// Memo search for the search screen. Queries run on a worker thread over an index of
// folded memo texts (MemoSearchIndex) that is built on the first query and from then on
// follows every change of the memo box (HiveService::memoChanges), so a query costs the
// user-interface thread no more than handing over the changes since the previous one.
class MemoSearchService {
public:
    // The memos whose content contains `query`, ordered as MemoSearchIndex::search
    // orders them. User-interface thread only, like HiveService; the first query of an
    // opened box takes a snapshot of its records here.
    static QFuture<MemoSearchHits> search(const QString &query);
    // Brings the index up to date on a worker thread ahead of the first query, so that
    // its answer does not wait for every text to be folded. User-interface thread only.
    static void prepare();
};
