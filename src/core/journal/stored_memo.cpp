/*
 * Packs a memo into a few direct members plus one list of slots, in which absent optionals and
 * empty lists take no space. The constructor appends the set fields to m_rest in index order and
 * marks each in m_set. copyTo(), visitFields() and originId() walk the same order, using the bits
 * to see which fields are present and a list's leading count to see how many slots it spans. No
 * slot names its field, so each walk must step over exactly what the constructor wrote.
 */
#include "core/journal/stored_memo.h"

#include "core/journal/memo_fields.h"

#include <type_traits>
#include <utility>

namespace {

static_assert(Memo::kFieldCount <= 32, "StoredMemo keeps a bit per field in 32 bits");

constexpr int kId = MemoFields::indexOf(&Memo::id);
constexpr int kDate = MemoFields::indexOf(&Memo::date);
constexpr int kTimestamp = MemoFields::indexOf(&Memo::timestamp);
constexpr int kImagePaths = MemoFields::indexOf(&Memo::imagePaths);
constexpr int kOriginId = MemoFields::indexOf(&Memo::originId);

// Whether field `index` is kept in m_rest rather than in a member of its own.
constexpr bool inRest(int index) {
    // Indices 0 to 4 and 6 have members of their own, which leaves 5 and 7 to 23 for m_rest.
    return index >= MemoFields::kRequiredCount && index != kImagePaths;
}
// originId() looks for its value in m_rest, so it depends on the field being kept there.
static_assert(inRest(kOriginId));

// `index` must be below 32, as a shift by the full width is undefined.
constexpr quint32 bit(int index) {
    return quint32(1) << index;
}

// Strips const and reference first: decltype of a `const auto &` variable is a reference type and
// would match none of the plain types.
template <typename Value, typename Kind>
constexpr bool kIs = std::is_same_v<std::remove_cvref_t<Value>, Kind>;

// Calls `visit(index, field)` for every field kept in m_rest, in index order.
template <typename Visit>
void forEachRestField(Visit visit) {
    for (int i = 0; i < Memo::kFieldCount; ++i) {
        if (inRest(i)) {
            // The visitor is compiled for all five field types, including plain text and time,
            // which never reach it here. That is why the callers need `if constexpr` branches that
            // leave those two out.
            std::visit([&](auto field) { visit(i, field); },
                       MemoFields::kAll[static_cast<size_t>(i)]);
        }
    }
}

}  // namespace

// The members moved from here are not read again below, because forEachRestField() passes over
// them.
StoredMemo::StoredMemo(Memo memo)
    : m_id(std::move(memo.id)),
      m_content(std::move(memo.content)),
      m_date(memo.date),
      m_timestamp(memo.timestamp),
      m_createdAt(memo.createdAt),
      m_imagePaths(std::move(memo.imagePaths)) {
    // A list needs one slot for its count and one per entry. Two audio paths and an event location
    // make (1 + 2) + 1 = 4 slots: 2, path, path, location. An optional holding an empty text still
    // counts as set.
    qsizetype slots = 0;
    forEachRestField([&](int, auto field) {
        const auto &value = memo.*field;
        if constexpr (kIs<decltype(value), QStringList>) {
            slots += value.isEmpty() ? 0 : 1 + value.size();
        } else if constexpr (!kIs<decltype(value), QString> && !kIs<decltype(value), DateTime>) {
            slots += value.has_value() ? 1 : 0;
        }
    });
    // Exactly as many as are set: a large journal holds one of these per memo.
    m_rest.reserve(slots);
    // Must apply the same conditions as the counting pass, or the reserved size no longer fits.
    forEachRestField([&](int i, auto field) {
        auto &value = memo.*field;
        if constexpr (kIs<decltype(value), QStringList>) {
            if (!value.isEmpty()) {
                m_set |= bit(i);
                m_rest.append(Slot(std::in_place_type<qsizetype>, value.size()));
                // Read through a const list: the caller's copy may share it.
                for (const QString &text : std::as_const(value)) {
                    m_rest.append(Slot(text));
                }
            }
        } else if constexpr (!kIs<decltype(value), QString> && !kIs<decltype(value), DateTime>) {
            if (value) {
                m_set |= bit(i);
                m_rest.append(Slot(std::move(*value)));
            }
        }
    });
}

Memo StoredMemo::toMemo() const {
    Memo memo;
    copyTo(memo);
    return memo;
}

// Fills the new element in place, which spares moving a temporary Memo into the list.
void StoredMemo::appendTo(QList<Memo> &memos) const {
    copyTo(memos.emplaceBack());
}

// Only hints to the processor to load this data early; it changes no result and pays off when
// called some time before the memo is copied.
void StoredMemo::prefetch() const {
    __builtin_prefetch(m_id.constData());
    __builtin_prefetch(m_content.constData());
    if (!m_rest.isEmpty()) {
        __builtin_prefetch(m_rest.constData());
    }
}

// Expects a freshly constructed memo: absent fields are not reset, and the list fields kept in
// m_rest are appended to rather than replaced.
void StoredMemo::copyTo(Memo &memo) const {
    memo.id = m_id;
    memo.date = m_date;
    memo.timestamp = m_timestamp;
    memo.content = m_content;
    memo.createdAt = m_createdAt;
    memo.imagePaths = m_imagePaths;
    if (m_set == 0) {
        return;
    }
    qsizetype at = 0;
    forEachRestField([&](int i, auto field) {
        if ((m_set & bit(i)) == 0) {
            return;
        }
        auto &value = memo.*field;
        if constexpr (kIs<decltype(value), QStringList>) {
            // The count comes first and tells how many text slots follow. If the walk were out of
            // step, std::get would throw on a slot of another type.
            const qsizetype count = std::get<qsizetype>(m_rest[at++]);
            value.reserve(count);
            for (qsizetype k = 0; k < count; ++k) {
                value.append(std::get<QString>(m_rest[at++]));
            }
        } else if constexpr (kIs<decltype(value), std::optional<QString>>) {
            value = std::get<QString>(m_rest[at++]);
        } else if constexpr (kIs<decltype(value), std::optional<DateTime>>) {
            value = std::get<DateTime>(m_rest[at++]);
        }
    });
}

// Reports all 24 indices in ascending order, set or not, so the visitor can rely on a fixed number
// of fields.
void StoredMemo::visitFields(FieldVisitor &visitor) const {
    qsizetype at = 0;
    for (int i = 0; i < Memo::kFieldCount; ++i) {
        // `Memo()` stands inside decltype and is never evaluated, so no memo is built per field.
        std::visit(
            [&](auto field) {
                using Value = std::remove_cvref_t<decltype(Memo().*field)>;
                if (!inRest(i)) {
                    if constexpr (kIs<Value, QStringList>) {
                        visitor.list(i, m_imagePaths.size());
                        for (const QString &path : m_imagePaths) {
                            visitor.listText(path);
                        }
                    } else if constexpr (kIs<Value, QString>) {
                        // Id and content are the only plain texts, so anything but the id is the
                        // content. The times below are told apart by the same elimination, so
                        // another required field would need its own case.
                        visitor.text(i, i == kId ? m_id : m_content);
                    } else if constexpr (kIs<Value, DateTime>) {
                        visitor.time(i, i == kDate        ? m_date
                                        : i == kTimestamp ? m_timestamp
                                                          : m_createdAt);
                    }
                } else if ((m_set & bit(i)) == 0) {
                    // An unset list is reported as a list of zero entries, not as absent, since
                    // the constructor treats an empty list as unset.
                    if constexpr (kIs<Value, QStringList>) {
                        visitor.list(i, 0);
                    } else {
                        visitor.absent(i);
                    }
                } else if constexpr (kIs<Value, QStringList>) {
                    const qsizetype count = std::get<qsizetype>(m_rest[at++]);
                    visitor.list(i, count);
                    for (qsizetype k = 0; k < count; ++k) {
                        visitor.listText(std::get<QString>(m_rest[at++]));
                    }
                } else if constexpr (kIs<Value, std::optional<QString>>) {
                    visitor.text(i, std::get<QString>(m_rest[at++]));
                } else if constexpr (kIs<Value, std::optional<DateTime>>) {
                    visitor.time(i, std::get<DateTime>(m_rest[at++]));
                }
            },
            MemoFields::kAll[static_cast<size_t>(i)]);
    }
}

std::optional<QString> StoredMemo::originId() const {
    if ((m_set & bit(kOriginId)) == 0) {
        return std::nullopt;
    }
    // Finds the slot without unpacking the memo by adding up the slots of the set fields before
    // it. With two audio paths and a location set, `at` goes from 0 to 3 to 4, and m_rest[4] holds
    // the origin.
    qsizetype at = 0;
    for (int i = 0; i < kOriginId; ++i) {
        if (inRest(i) && (m_set & bit(i)) != 0) {
            at += MemoFields::isList(i) ? 1 + std::get<qsizetype>(m_rest[at]) : 1;
        }
    }
    return std::get<QString>(m_rest[at]);
}
