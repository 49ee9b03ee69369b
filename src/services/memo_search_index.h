#pragma once

#include "models/memo.h"
#include "services/box/box_value.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// Lower-cased memo texts kept between queries, so that a query scans folded text and
// only memos that are new or changed since the last query are folded again. Stored
// memo records are immutable and shared, so a snapshot of them (taken on the
// user-interface thread, which owns the memo box) can be searched on a worker thread.
// An index is not safe for concurrent use: callers serialise search().
class MemoSearchIndex {
public:
    using Snapshot = QList<BoxValue>;

    // Every stored memo record. User-interface thread only, like HiveService.
    static Snapshot snapshotStored();

    // The memos of `snapshot` whose content contains `query` under toLower folding,
    // newest date first and, within a day, newest timestamp first. Empty for an
    // empty query.
    QList<Memo> search(const Snapshot &snapshot, const QString &query);

    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }

private:
    struct Entry {
        const Memo *memo = nullptr;
        QString folded;
        QDate day;
    };

    void refresh(const Snapshot &snapshot);

    Snapshot m_snapshot;  // keeps the records of m_entries alive
    std::vector<Entry> m_entries;
};
