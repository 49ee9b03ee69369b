/*
 * Finds memos by text and locates the matches inside a text. Both searches fold the query once,
 * test contents with matches() and pass the copied hits to sortNewestFirst(); they differ in
 * whether the memos come from a list or straight from the memo box. matchRanges() works on its
 * own, folding the text piece by piece so that hits can be mapped back to the original positions.
 */
#include "services/memo_search.h"

#include "services/box/box.h"
#include "services/hive_service.h"

#include <algorithm>
#include <utility>

namespace {

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

// The query must already be lower case. An unfolded "A" would still match in ASCII text, but not
// in text that also holds a Korean letter, because that path compares exactly.
bool MemoSearch::matches(QStringView content, const QString &foldedQuery) {
    if (foldedQuery.isEmpty()) {
        return false;
    }
    // For ASCII text toLower and Qt's case-insensitive comparison agree, and a folded
    // query with other letters cannot occur in it; this spares a copy of most texts.
    if (isAscii(content)) {
        return isAscii(foldedQuery) && content.contains(foldedQuery, Qt::CaseInsensitive);
    }
    return content.toString().toLower().contains(foldedQuery);
}

void MemoSearch::sortNewestFirst(QList<Memo> &memos) {
    QList<std::pair<QDate, qsizetype>> keys;
    keys.reserve(memos.size());
    for (qsizetype i = 0; i < memos.size(); ++i) {
        keys.append({memos[i].date.date(), i});
    }
    // Sorts small day and index pairs instead of whole memos. The comparison reads the memos
    // through the index, so they may be moved only after sorting.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first) {
            return a.first > b.first;
        }
        // Reversed operands put the newer timestamp first; equal ones keep their input order.
        return memos[b.second].timestamp.isBefore(memos[a.second].timestamp);
    });
    QList<Memo> sorted;
    sorted.reserve(memos.size());
    for (const auto &key : keys) {
        sorted.append(std::move(memos[key.second]));
    }
    memos = std::move(sorted);
}

QList<Memo> MemoSearch::search(const QList<Memo> &memos, const QString &query) {
    const QString folded = query.toLower();
    QList<Memo> found;
    for (const Memo &memo : memos) {
        if (matches(memo.content, folded)) {
            found.append(memo);
        }
    }
    sortNewestFirst(found);
    return found;
}

QList<Memo> MemoSearch::searchStored(const QString &query) {
    const QString folded = query.toLower();
    QList<Memo> found;
    if (folded.isEmpty()) {
        return found;
    }
    for (const auto &[key, value] : HiveService::getMemoBox().entries()) {
        // A null pointer means the entry holds no Memo record, and it is skipped.
        const Memo *memo = value.recordAs<Memo>();
        if (memo != nullptr && matches(memo->content, folded)) {
            found.append(*memo);
        }
    }
    sortNewestFirst(found);
    return found;
}

QList<TextRange> MemoSearch::matchRanges(const QString &text, const QString &query) {
    QList<TextRange> ranges;
    const QString foldedQuery = query.toLower();
    if (foldedQuery.isEmpty()) {
        return ranges;
    }
    // Fold one code point at a time; origin[i] is where folded position i came from,
    // with one extra entry for the end of the text.
    QString folded;
    QList<qsizetype> origin;
    folded.reserve(text.size());
    origin.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is folded as one unit, since its halves have no lower case of their
        // own; a lone surrogate counts as one.
        const qsizetype width = (text[i].isHighSurrogate() && i + 1 < text.size() &&
                                 text[i + 1].isLowSurrogate())
                                    ? 2
                                    : 1;
        const QString lower = QStringView(text).mid(i, width).toString().toLower();
        folded += lower;
        // For "aİb" the folded text has 4 units and origin ends up as 0, 1, 1, 2, 3.
        origin.insert(origin.size(), lower.size(), i);
        i += width;
    }
    origin.append(text.size());

    qsizetype from = 0;
    while (true) {
        const qsizetype hit = folded.indexOf(foldedQuery, from);
        if (hit < 0) {
            break;
        }
        const qsizetype end = hit + foldedQuery.size();
        // A match that starts or ends inside the folding of one character covers the
        // whole character.
        const qsizetype start = origin[hit];
        qsizetype stop = origin[end];
        // In "aİb" the query "i" hits 1 to 2, and both map to 1. The scan moves stop to 2, so the
        // range covers "İ" instead of being empty.
        if (end > 0 && origin[end - 1] == stop) {
            stop = text.size();
            for (qsizetype j = end; j < origin.size(); ++j) {
                if (origin[j] != origin[end - 1]) {
                    stop = origin[j];
                    break;
                }
            }
        }
        // Two hits can share one original character when the first ends inside its folding and the
        // second starts there; they are joined to keep the ranges apart.
        if (!ranges.isEmpty() && ranges.last().end > start) {
            ranges.last().end = std::max(ranges.last().end, stop);
        } else {
            ranges.append(TextRange{start, stop});
        }
        from = end;
    }
    return ranges;
}
