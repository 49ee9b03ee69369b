/*
 * Keeps secured and locked ranges on their characters while the text changes, and cuts the text
 * into coloured runs for drawing. A change of the whole text enters through setText, which infers
 * the edit from the common prefix and the difference in length; removeText is told its span and
 * maps each end of a range exactly. Both finish by dropping locked spans that no longer cover
 * their token, and changed() is emitted only after text and ranges agree again.
 */
#include "core/security/secure_text_controller.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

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
    if (text == m_text) {
        return;
    }
    // The new text has to be stored before the ranges are adjusted, because dropBrokenLockedSpans
    // compares the spans with m_text.
    const QString old = std::exchange(m_text, text);
    adjustRangesForEdit(old, m_text);
    Q_EMIT changed();
}

void SecureTextEditingController::removeText(TextRange span) {
    span = {std::clamp<qsizetype>(span.start, 0, m_text.size()),
            std::clamp<qsizetype>(span.end, 0, m_text.size())};
    if (span.isEmpty()) {
        return;
    }
    // Positions inside the removed span collapse to its start, later ones move back by its length.
    // Removing 3..6 turns a range 4..9 into 3..6, its three remaining characters; a range wholly
    // inside becomes empty and is dropped below.
    const auto map = [&span](qsizetype position) {
        if (position <= span.start) {
            return position;
        }
        return position >= span.end ? position - span.length() : span.start;
    };
    m_text.remove(span.start, span.length());
    QList<TextRange> mapped;
    for (const TextRange &range : std::as_const(m_ranges)) {
        const TextRange moved{map(range.start), map(range.end)};
        if (!moved.isEmpty()) {
            mapped.append(moved);
        }
    }
    m_ranges = std::move(mapped);
    for (LockedSpan &locked : m_locked) {
        locked.range = {map(locked.range.start), map(locked.range.end)};
    }
    // A locked span that lost characters is now shorter than the token, so this check removes it.
    dropBrokenLockedSpans();
    Q_EMIT changed();
}

void SecureTextEditingController::markSecured(TextRange selection) {
    if (selection.start < 0 || selection.end < 0 || selection.isEmpty()) {
        return;
    }
    QList<TextRange> kept;
    TextRange merged = selection;
    for (const TextRange &range : std::as_const(m_ranges)) {
        // The strict comparisons let ranges that merely touch fall through to the merge: a
        // selection 5..8 beside a range 2..5 gives 2..8.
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
    // Only the protection goes; the characters stay in the text, and locked spans are not
    // affected.
    m_ranges.removeAt(index);
    Q_EMIT changed();
}

void SecureTextEditingController::clearSecuredRanges() {
    m_ranges.clear();
    m_locked.clear();
    Q_EMIT changed();
}

void SecureTextEditingController::setLockedSpans(QList<LockedSpan> spans) {
    std::sort(spans.begin(), spans.end(), [](const LockedSpan &a, const LockedSpan &b) {
        return a.range.start < b.range.start;
    });
    m_locked = std::move(spans);
    // Checked against the current text, so setText with the text these spans belong to has to come
    // first.
    dropBrokenLockedSpans();
    Q_EMIT changed();
}

void SecureTextEditingController::dropBrokenLockedSpans() {
    m_locked.removeIf([this](const LockedSpan &span) {
        // A span that runs past the end of the text yields a shorter view, which differs from the
        // token, so it is dropped as well.
        return span.range.start < 0 ||
               QStringView(m_text).mid(span.range.start, span.range.length()) != LockedSpan::kToken;
    });
}

void SecureTextEditingController::adjustRangesForEdit(const QString &oldText,
                                                      const QString &newText) {
    if ((m_ranges.isEmpty() && m_locked.isEmpty()) || oldText.size() == newText.size()) {
        // An edit that keeps the length may still have overwritten a token.
        dropBrokenLockedSpans();
        return;
    }
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    qsizetype prefix = 0;
    // The prefix places the edit only up to repeated characters: deleting the first "a" of "aab"
    // gives prefix 1, as if the second had gone. removeText avoids this where the span is known.
    while (prefix < shorter && oldText[prefix] == newText[prefix]) {
        ++prefix;
    }
    const qsizetype delta = newText.size() - oldText.size();
    // After an insertion, ranges from the edit point on move; after a deletion, those
    // from the end of the deleted span on.
    const qsizetype firstMoved = delta > 0 ? prefix : prefix - delta;
    // With "abcdef" and a range 2..4, typing at 1 moves it to 3..5 and typing at 4 leaves it.
    // Deleting the character at 3 gives prefix 3 and firstMoved 4; the range ends after the one
    // and starts before the other, so it is dropped.
    const auto adjusted = [&](const TextRange &range) -> std::optional<TextRange> {
        if (range.end <= prefix) {
            return range;
        }
        if (range.start >= firstMoved) {
            return TextRange{range.start + delta, range.end + delta};
        }
        return std::nullopt;
    };
    QList<TextRange> ranges;
    for (const TextRange &range : std::as_const(m_ranges)) {
        if (const std::optional<TextRange> moved = adjusted(range)) {
            ranges.append(*moved);
        }
    }
    m_ranges = std::move(ranges);
    QList<LockedSpan> locked;
    for (const LockedSpan &span : std::as_const(m_locked)) {
        if (const std::optional<TextRange> moved = adjusted(span.range)) {
            locked.append({*moved, span.segment});
        }
    }
    m_locked = std::move(locked);
    dropBrokenLockedSpans();
}

QList<TextRun> SecureTextEditingController::buildTextSpan() const {
    QList<TextRun> runs;
    // Secured ranges may enclose locked spans (a selection secured across one); the
    // spans are drawn in their own colour inside them.
    struct Marked {
        TextRange range;
        std::optional<quint32> foreground;
    };
    QList<Marked> marked;
    for (const TextRange &range : m_ranges) {
        for (const TextRange &part : LockedSpan::outside(range, m_locked)) {
            marked.append({part, std::nullopt});
        }
    }
    for (const LockedSpan &span : m_locked) {
        marked.append({span.range, kLockedColor});
    }
    std::sort(marked.begin(), marked.end(),
              [](const Marked &a, const Marked &b) { return a.range.start < b.range.start; });
    const qsizetype length = m_text.size();
    qsizetype cursor = 0;
    for (const Marked &mark : std::as_const(marked)) {
        // Starting no earlier than `cursor` keeps overlapping marks from drawing characters twice:
        // after 2..5, a mark 4..8 yields 5..8. Limiting the end to the text length also keeps
        // cursor <= length, which the next clamp requires.
        const qsizetype start = std::clamp(mark.range.start, cursor, length);
        const qsizetype end = std::clamp(mark.range.end, start, length);
        // Hashtags are looked for only in the gaps between marks, so one inside a secured span
        // gets no colour of its own.
        appendHashtagPieces(runs, m_text, cursor, start);
        if (end > start) {
            runs.append({{start, end},
                         m_text.mid(start, end - start),
                         mark.foreground,
                         kSecuredBackground});
        }
        cursor = end;
    }
    appendHashtagPieces(runs, m_text, cursor, length);
    return runs;
}
