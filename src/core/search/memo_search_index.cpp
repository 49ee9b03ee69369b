#include "core/search/memo_search_index.h"

#include "core/journal/stored_memo.h"
#include "core/security/secured_markers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Below this much dead text a compaction is not worth a copy of the buffer.
constexpr qsizetype kMinCompactChars = 1 << 16;

// The lower case of each UTF-16 unit where QString::toLower maps it on its own: Latin-1
// and scripts without case (Hangul, CJK ideographs, kana, general punctuation). 0 for
// any other unit (and for U+0000), whose text then goes through QString::toLower as a
// whole. A table rather than range tests: memo texts switch script word by word, which
// branches would mispredict.
const std::array<char16_t, 1 << 16> &lowerTable() {
    static const auto table = [] {
        std::array<char16_t, 1 << 16> t{};
        for (char16_t c = 0; c < 0x100; ++c) {
            const bool upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
            t[c] = upper ? static_cast<char16_t>(c + 0x20) : c;
        }
        const std::pair<char16_t, char16_t> caseless[] = {
            {0x1100, 0x11FF}, {0x2000, 0x206F}, {0x3000, 0x9FFF}, {0xAC00, 0xD7A3}};
        for (const auto &[first, last] : caseless) {
            for (char32_t c = first; c <= last; ++c) {
                t[c] = static_cast<char16_t>(c);
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

void MemoSearchIndex::reset(const QList<BoxValue> &records) {
    startReset();
    add(records, true);
    indexMore(records.size());
}

void MemoSearchIndex::startReset() {
    m_text.clear();
    m_entries.clear();
    m_byId.clear();
    m_deadChars = 0;
    m_unindexed.clear();
    m_nextUnindexed = 0;
    m_allGiven = false;
    m_appliedWhileBuilding.clear();
    std::fill(m_counts.begin(), m_counts.end(), 0);
}

void MemoSearchIndex::add(QList<BoxValue> records, bool last) {
    m_unindexed.remove(0, m_nextUnindexed);
    m_nextUnindexed = 0;
    if (m_unindexed.isEmpty()) {
        m_unindexed = std::move(records);
    } else {
        m_unindexed.append(std::move(records));
    }
    m_allGiven = last;
}

bool MemoSearchIndex::indexMore(qsizetype count) {
    const qsizetype end = std::min(m_unindexed.size(), m_nextUnindexed + count);
    for (; m_nextUnindexed < end; ++m_nextUnindexed) {
        const BoxValue &record = m_unindexed[m_nextUnindexed];
        const StoredMemo *memo = record.recordAs<StoredMemo>();
        if (memo != nullptr && !m_appliedWhileBuilding.contains(memo->id())) {
            append(record);
        }
    }
    if (m_nextUnindexed < m_unindexed.size()) {
        return false;
    }
    m_unindexed = QList<BoxValue>();
    m_nextUnindexed = 0;
    if (m_allGiven) {
        m_appliedWhileBuilding = QSet<QString>();
    }
    return true;
}

void MemoSearchIndex::apply(const QString &id, const std::optional<BoxValue> &record) {
    if (!isComplete()) {
        m_appliedWhileBuilding.insert(id);
    }
    remove(id);
    if (record) {
        append(*record);
    }
    compactIfSparse();
}

void MemoSearchIndex::append(const BoxValue &record) {
    const StoredMemo *memo = record.recordAs<StoredMemo>();
    if (memo == nullptr) {
        return;
    }
    Entry entry{record, m_text.size(), 0, m_localDays.dayOf(memo->date()).toJulianDay(),
                memo->timestamp().microsSinceEpoch()};
    fold(SecuredMarkers::searchable(memo->content()));
    entry.length = m_text.size() - entry.start;
    m_byId.insert(memo->id(), m_entries.size());
    m_entries.push_back(std::move(entry));
}

void MemoSearchIndex::fold(const QString &text) {
    const qsizetype start = m_text.size();
    m_text.resize(start + text.size());
    char16_t *out = reinterpret_cast<char16_t *>(m_text.data()) + start;
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    const std::array<char16_t, 1 << 16> &table = lowerTable();
    qsizetype i = 0;
    for (char16_t lower; i < text.size() && (lower = table[in[i]]) != 0; ++i) {
        out[i] = lower;
    }
    if (i < text.size()) {
        m_text.truncate(start);
        m_text += text.toLower();
    }
    const char16_t *folded = reinterpret_cast<const char16_t *>(m_text.constData());
    for (qsizetype j = start; j < m_text.size(); ++j) {
        ++m_counts[folded[j]];
    }
}

void MemoSearchIndex::remove(const QString &id) {
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd()) {
        return;
    }
    Entry &entry = m_entries[*found];
    entry.record = BoxValue();
    m_deadChars += entry.length;
    m_byId.erase(found);
}

void MemoSearchIndex::compactIfSparse() {
    if (m_deadChars < kMinCompactChars || m_deadChars * 2 < m_text.size()) {
        return;
    }
    QString text;
    text.reserve(m_text.size() - m_deadChars);
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(m_byId.size()));
    for (Entry &entry : m_entries) {
        if (entry.record.isNull()) {
            continue;
        }
        const qsizetype start = text.size();
        text += QStringView(m_text).mid(entry.start, entry.length);
        entry.start = start;
        m_byId[entry.record.recordAs<StoredMemo>()->id()] = entries.size();
        entries.push_back(std::move(entry));
    }
    m_text = std::move(text);
    m_entries = std::move(entries);
    m_deadChars = 0;
    std::fill(m_counts.begin(), m_counts.end(), 0);
    for (const QChar c : std::as_const(m_text)) {
        ++m_counts[c.unicode()];
    }
}

MemoSearchHits MemoSearchIndex::search(const QString &query) const {
    MemoSearchHits hits;
    const QString folded = query.toLower();
    if (folded.isEmpty()) {
        return hits;
    }
    // The query's rarest character in the buffer anchors the scan: Qt finds a single
    // character at vector speed, and only where it occurs is the whole query compared.
    qsizetype anchor = 0;
    for (qsizetype i = 1; i < folded.size(); ++i) {
        if (m_counts[folded[i].unicode()] < m_counts[folded[anchor].unicode()]) {
            anchor = i;
        }
    }
    const QStringView text(m_text);
    const QChar anchorChar = folded[anchor];
    const size_t queryBytes = static_cast<size_t>(folded.size()) * sizeof(QChar);
    // Sort keys beside each hit, so that sorting many hits reads no entries.
    struct Hit {
        qint64 day;
        qint64 time;
        const Entry *entry;
    };
    std::vector<Hit> found;
    for (qsizetype from = anchor; m_counts[anchorChar.unicode()] > 0;) {
        const qsizetype anchorAt = text.indexOf(anchorChar, from);
        const qsizetype at = anchorAt - anchor;
        if (anchorAt < 0 || at + folded.size() > text.size()) {
            break;
        }
        if (std::memcmp(text.data() + at, folded.constData(), queryBytes) != 0) {
            from = anchorAt + 1;
            continue;
        }
        const auto next = std::upper_bound(
            m_entries.begin(), m_entries.end(), at,
            [](qsizetype position, const Entry &entry) { return position < entry.start; });
        const Entry &entry = *std::prev(next);
        const qsizetype end = entry.start + entry.length;
        // A match that runs into the next text belongs to no memo, and so does every
        // later one starting in this text; one match is enough for a memo.
        if (at + folded.size() <= end && !entry.record.isNull()) {
            found.push_back(Hit{entry.day, entry.time, &entry});
        }
        from = end + anchor;
    }
    std::stable_sort(found.begin(), found.end(), [](const Hit &a, const Hit &b) {
        return a.day != b.day ? a.day > b.day : a.time > b.time;
    });
    hits.setPartial(!isComplete());
    hits.reserve(static_cast<qsizetype>(found.size()));
    for (const Hit &hit : found) {
        hits.append(hit.entry->record);
    }
    return hits;
}
