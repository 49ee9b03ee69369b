/*
 * Answers repeated memo searches from lower-cased texts kept between calls. A caller takes a
 * snapshot of the stored records and passes it to search(), which first brings the entries in line
 * with it and then scans the folded texts. Records are recognised by address, so an entry is
 * reused as long as the snapshot still holds the same record. Hits stay pointers into the entries
 * until they are sorted, and only then are memos copied.
 */
#include "services/memo_search_index.h"

#include "services/box/box.h"
#include "services/hive_service.h"

#include <algorithm>
#include <cstring>

namespace {

// Substring test tuned for scanning many texts: Qt's single-character search is
// vectorised, so candidates for the needle's first character are found at memory speed
// and only those are compared in full.
bool containsText(QStringView haystack, QStringView needle) {
    // Negative when the needle is longer than the text, so the loop never runs. The needle must
    // not be empty, because its first character is read next; search() returns early in that case.
    const qsizetype last = haystack.size() - needle.size();
    const QChar first = needle.front();
    const size_t restBytes = static_cast<size_t>(needle.size() - 1) * sizeof(QChar);
    for (qsizetype from = 0; from <= last;) {
        const qsizetype at = haystack.indexOf(first, from);
        if (at < 0 || at > last) {
            return false;
        }
        // For a one-character needle restBytes is 0 and the comparison succeeds at once.
        if (std::memcmp(haystack.data() + at + 1, needle.data() + 1, restBytes) == 0) {
            return true;
        }
        from = at + 1;
    }
    return false;
}

}  // namespace

MemoSearchIndex::Snapshot MemoSearchIndex::snapshotStored() {
    return HiveService::getMemoBox().values();
}

void MemoSearchIndex::refresh(const Snapshot &snapshot) {
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(snapshot.size()));
    // Snapshots come in key order, so an unchanged journal lines up entry by entry;
    // the lookup table is built only when it does not.
    QHash<const Memo *, size_t> previous;
    bool previousBuilt = false;
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        const Memo *memo = snapshot[i].recordAs<Memo>();
        if (memo == nullptr) {
            continue;
        }
        const size_t at = entries.size();
        if (at < m_entries.size() && m_entries[at].memo == memo) {
            entries.push_back(std::move(m_entries[at]));
            continue;
        }
        // A memo inserted before all others shifts every position. The first mismatch then builds
        // this table, and the old entries are found through it without folding their texts again.
        if (!previousBuilt) {
            previous.reserve(static_cast<qsizetype>(m_entries.size()));
            for (size_t j = 0; j < m_entries.size(); ++j) {
                if (m_entries[j].memo != nullptr) {
                    previous.insert(m_entries[j].memo, j);
                }
            }
            previousBuilt = true;
        }
        const auto found = previous.constFind(memo);
        if (found != previous.constEnd() && m_entries[*found].memo == memo) {
            entries.push_back(std::move(m_entries[*found]));
            continue;
        }
        // Reached for a record without a reusable entry, which is the only case that pays for
        // folding.
        entries.push_back(Entry{memo, memo->content.toLower(), memo->date.date()});
    }
    m_entries = std::move(entries);
    // The old snapshot is replaced only after the comparison. Until here it keeps the old records
    // alive, so a new record cannot have taken the address of an old one and be mistaken for it.
    m_snapshot = snapshot;
}

QList<Memo> MemoSearchIndex::search(const Snapshot &snapshot, const QString &query) {
    // Runs before the check for an empty query, so even such a call prepares the entries for the
    // next one.
    refresh(snapshot);
    const QString folded = query.toLower();
    QList<Memo> found;
    if (folded.isEmpty()) {
        return found;
    }
    std::vector<const Entry *> hits;
    for (const Entry &entry : m_entries) {
        if (containsText(entry.folded, folded)) {
            hits.push_back(&entry);
        }
    }
    // Newest day first, then newest timestamp; full ties stay in snapshot order.
    std::stable_sort(hits.begin(), hits.end(), [](const Entry *a, const Entry *b) {
        if (a->day != b->day) {
            return a->day > b->day;
        }
        return b->memo->timestamp.isBefore(a->memo->timestamp);
    });
    found.reserve(static_cast<qsizetype>(hits.size()));
    for (const Entry *hit : hits) {
        found.append(*hit->memo);
    }
    return found;
}
