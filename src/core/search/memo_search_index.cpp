#include "core/search/memo_search_index.h"

#include "core/journal/stored_memo.h"
#include "core/security/secured_markers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Below this many entries of gone memos a compaction is not worth a copy of the others.
constexpr qsizetype kMinCompactEntries = 1 << 8;

// How far ahead of the scan the texts are fetched into the cache, and how much of each.
constexpr size_t kPrefetchEntries = 8;
constexpr qsizetype kPrefetchUnits = 256;
constexpr qsizetype kCacheLineUnits = 64 / sizeof(char16_t);

using UnitTable = std::array<char16_t, 1 << 16>;

// The lower case of each UTF-16 unit where QString::toLower maps it on its own: Latin-1
// and scripts without case (Hangul, CJK ideographs, kana, general punctuation). 0 for
// any other unit (and for U+0000), whose text then goes through QString::toLower as a
// whole. A table rather than range tests: memo texts switch script word by word, which
// branches would mispredict.
const UnitTable &lowerTable() {
    static const auto table = [] {
        UnitTable t{};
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

// The first unit in [from, end) that is `unit` once `caseBit` is set in it, or `end`.
// With caseBit 0x20 that is the unit or its capital, where lowerTable() folds a capital
// to its lower case: it adds 0x20 to each capital it maps, all of which lack that bit.
// Inline, in blocks of units compared at once: most texts are short, and one pass
// finds both cases.
const char16_t *findUnit(const char16_t *from, const char16_t *end, char16_t unit,
                         char16_t caseBit) {
    // 16 bytes: wider vectors are compared lane by lane without AVX.
    using Block = quint16 __attribute__((vector_size(16)));
    using Lanes = std::array<quint64, sizeof(Block) / sizeof(quint64)>;
    constexpr qsizetype kBlockUnits = sizeof(Block) / sizeof(char16_t);
    const Block units = Block{} + static_cast<quint16>(unit);
    const Block bits = Block{} + static_cast<quint16>(caseBit);
    for (; end - from >= kBlockUnits; from += kBlockUnits) {
        Block block;
        std::memcpy(&block, from, sizeof(block));
        const auto equal = (block | bits) == units;
        Lanes lanes;
        std::memcpy(lanes.data(), &equal, sizeof(lanes));
        if ((lanes[0] | lanes[1]) != 0) {
            break;
        }
    }
    while (from != end && (*from | caseBit) != unit) {
        ++from;
    }
    return from;
}

// `text` holds `query` at its start once each unit of `text` is folded through `table`.
bool startsFolded(const char16_t *text, const char16_t *query, qsizetype length,
                  const UnitTable &table) {
    for (qsizetype i = 0; i < length; ++i) {
        if (table[text[i]] != query[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void MemoSearchIndex::reset(const QList<BoxValue> &records) {
    startReset();
    add(records, true);
    indexMore(records.size());
}

void MemoSearchIndex::startReset() {
    m_entries.clear();
    m_deadEntries = 0;
    m_ownTexts.clear();
    m_byId.clear();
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
    const QString &content = memo->content();
    const QString searchable = SecuredMarkers::searchable(content);
    Entry entry{record,
                reinterpret_cast<const char16_t *>(content.constData()),
                content.size(),
                -1,
                m_localDays.dayOf(memo->date()).toJulianDay(),
                memo->timestamp().microsSinceEpoch()};
    // searchable() gives back the content itself when it holds no marker.
    const UnitTable &table = lowerTable();
    const bool foldsByUnit = searchable.constData() == content.constData() &&
                             std::all_of(entry.text, entry.text + entry.length,
                                         [&table](char16_t unit) { return table[unit] != 0; });
    if (!foldsByUnit) {
        QString folded = searchable.toLower();
        entry.text = reinterpret_cast<const char16_t *>(folded.constData());
        entry.length = folded.size();
        entry.ownText = static_cast<qsizetype>(m_ownTexts.size());
        m_ownTexts.push_back(std::move(folded));
    }
    count(entry, true);
    m_byId.insert(memo->id(), m_entries.size());
    m_entries.push_back(std::move(entry));
}

void MemoSearchIndex::count(const Entry &entry, bool add) {
    const auto tally = [&](const auto &fold) {
        for (const char16_t *unit = entry.text; unit != entry.text + entry.length; ++unit) {
            quint32 &n = m_counts[fold(*unit)];
            n = add ? n + 1 : n - 1;
        }
    };
    if (entry.ownText >= 0) {
        tally([](char16_t unit) { return unit; });
    } else {
        tally([&table = lowerTable()](char16_t unit) { return table[unit]; });
    }
}

void MemoSearchIndex::remove(const QString &id) {
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd()) {
        return;
    }
    Entry &entry = m_entries[*found];
    count(entry, false);
    if (entry.ownText >= 0) {
        m_ownTexts[static_cast<size_t>(entry.ownText)] = QString();
    }
    entry.record = BoxValue();
    entry.text = nullptr;
    entry.length = 0;
    ++m_deadEntries;
    m_byId.erase(found);
}

void MemoSearchIndex::compactIfSparse() {
    if (m_deadEntries < kMinCompactEntries ||
        m_deadEntries * 2 < static_cast<qsizetype>(m_entries.size())) {
        return;
    }
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(m_byId.size()));
    std::vector<QString> ownTexts;
    for (Entry &entry : m_entries) {
        if (entry.record.isNull()) {
            continue;
        }
        // A moved QString keeps its data, so `entry.text` stays valid.
        if (entry.ownText >= 0) {
            ownTexts.push_back(std::move(m_ownTexts[static_cast<size_t>(entry.ownText)]));
            entry.ownText = static_cast<qsizetype>(ownTexts.size()) - 1;
        }
        m_byId[entry.record.recordAs<StoredMemo>()->id()] = entries.size();
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    m_ownTexts = std::move(ownTexts);
    m_deadEntries = 0;
}

MemoSearchHits MemoSearchIndex::search(const QString &query) const {
    MemoSearchHits hits;
    const QString folded = query.toLower();
    const qsizetype length = folded.size();
    if (length == 0) {
        return hits;
    }
    const char16_t *const queryUnits = reinterpret_cast<const char16_t *>(folded.constData());
    // The query's rarest character in the folded texts anchors the scan: Qt finds a
    // single character at vector speed, and only where it occurs is the whole query
    // compared.
    qsizetype anchor = 0;
    for (qsizetype i = 1; i < length; ++i) {
        if (m_counts[queryUnits[i]] < m_counts[queryUnits[anchor]]) {
            anchor = i;
        }
    }
    const char16_t anchorUnit = queryUnits[anchor];
    hits.setPartial(!isComplete());
    if (m_counts[anchorUnit] == 0) {
        return hits;
    }
    const UnitTable &table = lowerTable();
    // A text folded unit by unit holds only units the table folds to themselves, so it
    // can hold the query only if the query is made of those. There the anchor is the
    // anchor unit or its capital.
    const bool unitFoldable = std::all_of(queryUnits, queryUnits + length,
                                          [&table](char16_t c) { return c != 0 && table[c] == c; });
    const char16_t caseBit =
        (anchorUnit & 0x20) != 0 && table[anchorUnit ^ 0x20] == anchorUnit ? 0x20 : 0;
    const size_t queryBytes = static_cast<size_t>(length) * sizeof(char16_t);
    // Sort keys beside each hit, so that sorting many hits reads no entries.
    struct Hit {
        qint64 day;
        qint64 time;
        const Entry *entry;
    };
    std::vector<Hit> found;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Texts lie apart in memory, each too short for the hardware to start streaming
        // it ahead of the scan.
        if (i + kPrefetchEntries < m_entries.size()) {
            const Entry &ahead = m_entries[i + kPrefetchEntries];
            const qsizetype units = std::min(ahead.length, kPrefetchUnits);
            for (qsizetype at = 0; at < units; at += kCacheLineUnits) {
                __builtin_prefetch(ahead.text + at);
            }
        }
        const Entry &entry = m_entries[i];
        if (entry.length < length) {
            continue;
        }
        const bool own = entry.ownText >= 0;
        if (!own && !unitFoldable) {
            continue;
        }
        // Where the anchor can be for the query to fit in the text.
        const char16_t *const end = entry.text + entry.length - length + anchor + 1;
        const char16_t bit = own ? 0 : caseBit;
        bool match = false;
        for (const char16_t *at = findUnit(entry.text + anchor, end, anchorUnit, bit); at != end;
             at = findUnit(at + 1, end, anchorUnit, bit)) {
            const char16_t *const start = at - anchor;
            match = own ? std::memcmp(start, queryUnits, queryBytes) == 0
                        : startsFolded(start, queryUnits, length, table);
            if (match) {
                break;
            }
        }
        if (match) {
            found.push_back(Hit{entry.day, entry.time, &entry});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Hit &a, const Hit &b) {
        return a.day != b.day ? a.day > b.day : a.time > b.time;
    });
    hits.reserve(static_cast<qsizetype>(found.size()));
    for (const Hit &hit : found) {
        hits.append(hit.entry->record);
    }
    return hits;
}
