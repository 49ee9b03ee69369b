#pragma once

#include "models/memo.h"
#include "models/text_range.h"

#include <QList>
#include <QString>
#include <QStringView>

// Case-insensitive substring search over memo content. Both sides are folded with
// QString::toLower, so a match is exactly "content.toLower() contains query.toLower()",
// for Korean and for letters outside ASCII alike.
class MemoSearch {
public:
    // The memos whose content matches `query`, newest `date` first and, within a day,
    // newest `timestamp` first. An empty query matches nothing.
    static QList<Memo> search(const QList<Memo> &memos, const QString &query);
    // The same over every stored memo, reading the memo box in place so that only the
    // matches are copied. User-interface thread only, like HiveService.
    static QList<Memo> searchStored(const QString &query);

    // Whether `content` matches a query already folded with toLower.
    static bool matches(QStringView content, const QString &foldedQuery);

    // Where `query` occurs in `text`, left to right and without overlap, as ranges of
    // `text` itself (folding can change a text's length, e.g. "İ" lowers to two code
    // units, so positions in the folded text are mapped back). Empty for an empty query.
    static QList<TextRange> matchRanges(const QString &text, const QString &query);

    static void sortNewestFirst(QList<Memo> &memos);
};
