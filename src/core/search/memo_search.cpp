#include "core/search/memo_search.h"

#include <algorithm>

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
        const qsizetype width =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        const QString lower = QStringView(text).mid(i, width).toString().toLower();
        folded += lower;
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
        if (end > 0 && origin[end - 1] == stop) {
            stop = text.size();
            for (qsizetype j = end; j < origin.size(); ++j) {
                if (origin[j] != origin[end - 1]) {
                    stop = origin[j];
                    break;
                }
            }
        }
        if (!ranges.isEmpty() && ranges.last().end > start) {
            ranges.last().end = std::max(ranges.last().end, stop);
        } else {
            ranges.append(TextRange{start, stop});
        }
        from = end;
    }
    return ranges;
}
