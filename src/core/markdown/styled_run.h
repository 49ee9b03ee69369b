#pragma once

#include <QList>
#include <QString>

// A stretch of a block's text with one set of inline styles. Soft line breaks are "\n"
// inside the text, hard ones U+2028. A raw run is markdown the model cannot hold (inline
// HTML, inline images), written back as it is.
struct StyledRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    bool raw = false;
    QString link;       // target, empty when the run is not a link
    QString linkTitle;  // the link's title, written back after its target

    bool sameStyle(const StyledRun &other) const {
        return bold == other.bold && italic == other.italic && strike == other.strike &&
               code == other.code && raw == other.raw && link == other.link &&
               linkTitle == other.linkTitle;
    }
    bool operator==(const StyledRun &) const = default;
};

using InlineText = QList<StyledRun>;

// The plain text of an inline sequence, styles dropped.
inline QString plainText(const InlineText &runs) {
    QString out;
    for (const StyledRun &run : runs) {
        out += run.text;
    }
    return out;
}

// Drops the characters `dropFirst` accepts from the opening of the plain runs (no code, raw
// markdown or link) that start `runs`, and those `dropLast` accepts from the end of the
// plain runs that finish it. Runs left empty go.
template <typename First, typename Last>
void trimPlainEdges(InlineText &runs, First dropFirst, Last dropLast) {
    const auto plain = [](const StyledRun &run) {
        return !run.code && !run.raw && run.link.isEmpty();
    };
    while (!runs.isEmpty() && plain(runs.first())) {
        QString &text = runs.first().text;
        qsizetype start = 0;
        while (start < text.size() && dropFirst(text[start])) {
            ++start;
        }
        text.remove(0, start);
        if (!text.isEmpty()) {
            break;
        }
        runs.removeFirst();
    }
    while (!runs.isEmpty() && plain(runs.last())) {
        QString &text = runs.last().text;
        qsizetype end = text.size();
        while (end > 0 && dropLast(text[end - 1])) {
            --end;
        }
        text.truncate(end);
        if (!text.isEmpty()) {
            break;
        }
        runs.removeLast();
    }
}
