#pragma once

#include "core/common/text_range.h"

#include <QList>
#include <QString>
#include <QStringView>

// A secured span of a memo being edited whose segment does not open with the key at
// hand (sealed under another password, or damaged). The editor shows kToken in its
// place, one character the caret cannot split, and saving stores the segment back
// byte for byte: the composer can neither read nor re-seal it, only keep or drop it.
struct LockedSpan {
    static constexpr QStringView kToken = u"\U0001F512";  // a padlock

    TextRange range;
    QString segment;

    bool operator==(const LockedSpan &) const = default;

    // The parts of `range` outside every span of `locked` (sorted, disjoint), in order.
    static QList<TextRange> outside(TextRange range, const QList<LockedSpan> &locked);
};

inline QList<TextRange> LockedSpan::outside(TextRange range, const QList<LockedSpan> &locked) {
    QList<TextRange> parts;
    for (const LockedSpan &span : locked) {
        if (!span.range.overlaps(range)) {
            continue;
        }
        if (span.range.start > range.start) {
            parts.append({range.start, span.range.start});
        }
        range.start = span.range.end;
    }
    if (!range.isEmpty()) {
        parts.append(range);
    }
    return parts;
}
