#pragma once

#include "core/common/text_range.h"

#include <QList>
#include <QString>

// Where a search query occurs in a memo text. Both sides are folded with
// QString::toLower, the same folding the search index applies, so a text has ranges
// exactly when the index finds it.
class MemoSearch {
public:
    // Where `query` occurs in `text`, left to right and without overlap, as ranges of
    // `text` itself (folding can change a text's length, e.g. "İ" lowers to two code
    // units, so positions in the folded text are mapped back). Empty for an empty query.
    static QList<TextRange> matchRanges(const QString &text, const QString &query);
};
