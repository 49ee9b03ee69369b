/*
 * Splits text into typed spans by matching two patterns and merging the results. Addresses are
 * collected first so that hashtags inside them can be left out; the remaining matches are sorted
 * by start and walked once, with the gaps filled by plain spans. Joined again, the spans give back
 * the whole text, and an empty text gives an empty list.
 */
#include "ui/memo_list/link_spans.h"

#include <algorithm>

namespace {

struct Record {
    qsizetype start;
    qsizetype end;
    LinkSpans::Type type;
};

}  // namespace

const QRegularExpression &LinkSpans::urlPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s<>\[\]{}|\\^`"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &LinkSpans::hashtagPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(#\S+)"));
    return pattern;
}

QList<LinkSpans::Span> LinkSpans::build(const QString &text) {
    QList<Record> records;
    QList<Record> urls;
    for (auto it = urlPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        urls.append({m.capturedStart(), m.capturedEnd(), Type::url});
    }
    records = urls;
    for (auto it = hashtagPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool insideUrl = std::any_of(urls.cbegin(), urls.cend(), [&](const Record &u) {
            return m.capturedStart() >= u.start && m.capturedEnd() <= u.end;
        });
        if (!insideUrl) {
            records.append({m.capturedStart(), m.capturedEnd(), Type::hashtag});
        }
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return a.start < b.start; });

    QList<Span> spans;
    qsizetype position = 0;
    for (const Record &r : records) {
        if (r.start < position) {
            continue;
        }
        if (r.start > position) {
            spans.append({Type::plain, text.mid(position, r.start - position)});
        }
        spans.append({r.type, text.mid(r.start, r.end - r.start)});
        position = r.end;
    }
    if (position < text.size()) {
        spans.append({Type::plain, text.mid(position)});
    }
    return spans;
}
