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

// The lower-cased texts of all memos in one contiguous buffer, kept up to date memo by
// memo, so that a query is a single scan of folded text. It holds the stored memo
// records it was given (immutable and shared), so it can live on a worker thread while
// the user-interface thread goes on changing the box. It can be built a slice at a
// time from records handed over a slice at a time, answering from the part built so
// far meanwhile. Not safe for concurrent use.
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
        qsizetype start = 0;
        qsizetype length = 0;
        qint64 day = 0;   // Julian day of the memo's date
        qint64 time = 0;  // timestamp, microseconds since the epoch
    };

    void append(const BoxValue &record);
    // Appends text.toLower() to the buffer and counts its characters.
    void fold(const QString &text);
    void remove(const QString &id);
    // Drops the text of memos that are gone once it outweighs the live text.
    void compactIfSparse();

    // Records given to add() from m_nextUnindexed on are not indexed yet; memos changed
    // through apply() since startReset() are skipped there.
    QList<BoxValue> m_unindexed;
    qsizetype m_nextUnindexed = 0;
    bool m_allGiven = true;
    QSet<QString> m_appliedWhileBuilding;
    LocalDays m_localDays;

    QString m_text;
    // In buffer order: entry i's text is m_text[start, start + length), and the next
    // entry starts where it ends. Entries of deleted memos keep their place until the
    // next compaction.
    std::vector<Entry> m_entries;
    QHash<QString, size_t> m_byId;
    qsizetype m_deadChars = 0;
    // How often each UTF-16 unit occurs in the buffer, to pick the rarest character of
    // a query.
    std::vector<quint32> m_counts = std::vector<quint32>(1 << 16);
};
