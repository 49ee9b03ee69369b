#pragma once

#include "core/box/box_value.h"
#include "core/journal/local_days.h"
#include "core/search/memo_search_hits.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The memo texts a query scans, kept up to date memo by memo. Most texts are searched
// in the stored record itself, folded to lower case unit by unit while comparing; only a
// text whose folding needs more than one unit at a time (other cased scripts, secured
// markers) keeps a folded copy of its own. It holds the stored memo records it was given
// (immutable and shared), so it can live on a worker thread while the user-interface
// thread goes on changing the box. It can be built a slice at a time from records
// handed over a slice at a time, answering from the part built so far meanwhile. Not
// safe for concurrent use.
class MemoSearchIndex {
public:
    // Replaces the whole index with `records`, every record of the memo box.
    void reset(const QList<BoxValue> &records);
    // Starts over, empty and incomplete: the records of the memo box follow through
    // add(), and indexMore() indexes them.
    void startReset();
    // Queues `records`, more records of the memo box since startReset(), none of a memo
    // already given; `last` when none follow. search() does not see them until
    // indexMore() indexed them.
    void add(QList<BoxValue> records, bool last);
    // Indexes up to `count` more of the queued records; true once none is left queued.
    bool indexMore(qsizetype count);
    // Every record of the box is given and indexed.
    bool isComplete() const { return m_allGiven && unindexedCount() == 0; }
    qsizetype unindexedCount() const { return m_unindexed.size() - m_nextUnindexed; }
    // The memo `id` now is `record`, or is gone when `record` is absent. Wins over any
    // record of `id` that add() gives until the index is complete, before this call or
    // after it, indexed yet or not.
    void apply(const QString &id, const std::optional<BoxValue> &record);

    // The memos whose content contains `query` under QString::toLower folding, newest
    // date first and, within a day, newest timestamp first. Empty for an empty query;
    // partial while the index is incomplete.
    MemoSearchHits search(const QString &query) const;

    // Memos indexed.
    qsizetype size() const { return m_byId.size(); }

private:
    struct Entry {
        BoxValue record;  // null once the memo is gone
        // The text a query scans, kept alive by `record` or by m_ownTexts; length 0
        // once the memo is gone.
        const char16_t *text = nullptr;
        qsizetype length = 0;
        // Index of the text's folded copy in m_ownTexts, or -1 when `text` is the
        // record's content as it is, each unit of which folds on its own.
        qsizetype ownText = -1;
        qint64 day = 0;   // Julian day of the memo's date
        qint64 time = 0;  // timestamp, microseconds since the epoch
    };

    void append(const BoxValue &record);
    // Adds the folded units of `entry`'s text to m_counts, or takes them away.
    void count(const Entry &entry, bool add);
    void remove(const QString &id);
    // Drops the entries of memos that are gone once they outnumber the live ones.
    void compactIfSparse();

    // Records given to add() from m_nextUnindexed on are not indexed yet; memos changed
    // through apply() since startReset() are skipped there.
    QList<BoxValue> m_unindexed;
    qsizetype m_nextUnindexed = 0;
    bool m_allGiven = true;
    QSet<QString> m_appliedWhileBuilding;
    LocalDays m_localDays;

    // In the order the memos were indexed. Entries of deleted memos keep their place
    // until the next compaction.
    std::vector<Entry> m_entries;
    qsizetype m_deadEntries = 0;
    // Folded copies of the texts that need one; a gone memo's copy is freed at once and
    // its slot at the next compaction.
    std::vector<QString> m_ownTexts;
    QHash<QString, size_t> m_byId;
    // How often each UTF-16 unit occurs in the folded texts of the live memos, to pick
    // the rarest character of a query.
    std::vector<quint32> m_counts = std::vector<quint32>(1 << 16);
};
