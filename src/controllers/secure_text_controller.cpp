/*
 * Keeps secured ranges in step with a text that is always replaced as a whole, and cuts that text
 * into styled runs for drawing. setText() is not told what was edited; it works this out by
 * comparing the old text with the new. Text and ranges share the same UTF-16 offsets, with the end
 * exclusive. changed() is emitted only after text and ranges agree again, so a listener may call
 * buildTextSpan() at once.
 */
#include "controllers/secure_text_controller.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Matches are looked for within the piece alone, so a hashtag stops at the edge of a secured span.
// Offsets in the piece are shifted by `from` to become offsets in the text: "a #b c" at 10 gives
// plain 10–12, hashtag 12–14 and plain 14–16.
void appendHashtagPieces(QList<TextRun> &runs, const QString &text, qsizetype from, qsizetype to) {
    static const QRegularExpression hashtag(QStringLiteral(R"(#\S+)"));
    const QString piece = text.mid(from, to - from);
    qsizetype cursor = 0;
    auto append = [&](qsizetype start, qsizetype end, std::optional<quint32> foreground) {
        if (end > start) {
            runs.append(
                {{from + start, from + end}, piece.mid(start, end - start), foreground, {}});
        }
    };
    for (const QRegularExpressionMatch &m : hashtag.globalMatch(piece)) {
        append(cursor, m.capturedStart(), std::nullopt);
        append(m.capturedStart(), m.capturedEnd(), SecureTextEditingController::kHashtagColor);
        cursor = m.capturedEnd();
    }
    append(cursor, piece.size(), std::nullopt);
}

}  // namespace

void SecureTextEditingController::setText(const QString &text) {
    // Ending here on equal text keeps a listener that writes the text back from looping.
    if (text == m_text) {
        return;
    }
    const QString old = std::exchange(m_text, text);
    adjustRangesForEdit(old, m_text);
    Q_EMIT changed();
}

void SecureTextEditingController::markSecured(TextRange selection) {
    if (selection.start < 0 || selection.end < 0 || selection.isEmpty()) {
        return;
    }
    QList<TextRange> kept;
    TextRange merged = selection;
    for (const TextRange &range : std::as_const(m_ranges)) {
        // Strict comparisons make touching ranges merge: selecting 5–8 joins 2–5 into 2–8 but
        // leaves 9–12 alone.
        if (range.end < selection.start || range.start > selection.end) {
            kept.append(range);
        } else {
            merged = {std::min(merged.start, range.start), std::max(merged.end, range.end)};
        }
    }
    kept.append(merged);
    std::sort(kept.begin(), kept.end(),
              [](const TextRange &a, const TextRange &b) { return a.start < b.start; });
    m_ranges = std::move(kept);
    Q_EMIT changed();
}

void SecureTextEditingController::removeSecured(qsizetype index) {
    if (index < 0 || index >= m_ranges.size()) {
        return;
    }
    m_ranges.removeAt(index);
    Q_EMIT changed();
}

void SecureTextEditingController::clearSecuredRanges() {
    m_ranges.clear();
    Q_EMIT changed();
}

void SecureTextEditingController::adjustRangesForEdit(const QString &oldText,
                                                      const QString &newText) {
    if (m_ranges.isEmpty() || oldText.size() == newText.size()) {
        return;
    }
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    qsizetype prefix = 0;
    // The edit is taken to begin at the first character that differs.
    while (prefix < shorter && oldText[prefix] == newText[prefix]) {
        ++prefix;
    }
    const qsizetype delta = newText.size() - oldText.size();
    // After an insertion, ranges from the edit point on move; after a deletion, those
    // from the end of the deleted span on.
    const qsizetype firstMoved = delta > 0 ? prefix : prefix - delta;
    QList<TextRange> adjusted;
    for (const TextRange &range : std::as_const(m_ranges)) {
        // In that example 0–2 stays, 4–6 becomes 2–4, and 1–3 meets neither test and is dropped.
        if (range.end <= prefix) {
            adjusted.append(range);
        } else if (range.start >= firstMoved) {
            adjusted.append({range.start + delta, range.end + delta});
        }
    }
    m_ranges = std::move(adjusted);
}

QList<TextRun> SecureTextEditingController::buildTextSpan() const {
    QList<TextRun> runs;
    QList<TextRange> ranges = m_ranges;
    std::sort(ranges.begin(), ranges.end(),
              [](const TextRange &a, const TextRange &b) { return a.start < b.start; });
    const qsizetype length = m_text.size();
    qsizetype cursor = 0;
    for (const TextRange &range : std::as_const(ranges)) {
        // Clamping keeps the runs in order and inside the text even when ranges overlap or reach
        // past its end: 2–6 and 4–8 are drawn as 2–6 and 6–8. cursor never exceeds length, which
        // std::clamp requires of its bounds.
        const qsizetype start = std::clamp(range.start, cursor, length);
        const qsizetype end = std::clamp(range.end, start, length);
        appendHashtagPieces(runs, m_text, cursor, start);
        if (end > start) {
            runs.append(
                {{start, end}, m_text.mid(start, end - start), std::nullopt, kSecuredBackground});
        }
        cursor = end;
    }
    // Covers what follows the last range, or the whole text when there are no ranges.
    appendHashtagPieces(runs, m_text, cursor, length);
    return runs;
}
