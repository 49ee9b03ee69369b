/*
 * Derives short texts from a memo, with title and excerpt both cut from the same masked lines.
 */
#include "core/timeline/memo_summary.h"

#include "core/security/secured_markers.h"

namespace {

// Masks the whole content before splitting, so a marker that spans a line feed reaches the masking
// uncut.
QStringList maskedLines(const Memo &memo, int count) {
    const QString masked = SecuredMarkers::masked(memo.content);
    return masked.split(u'\n').mid(0, count);
}

}  // namespace

QString MemoSummary::title(const Memo &memo) {
    const QStringList lines = maskedLines(memo, 1);
    return lines.isEmpty() ? QString() : lines.first();
}

QString MemoSummary::excerpt(const Memo &memo) {
    return maskedLines(memo, 3).mid(1).join(u'\n');
}

QString MemoSummary::markerTitle(const Memo &memo) {
    if (!memo.content.isEmpty()) {
        return title(memo);
    }
    if (memo.mdFilePath) {
        // Takes the part after the last slash: "notes/a.md" gives "a.md".
        return memo.mdFilePath->section(u'/', -1);
    }
    return {};
}

QString MemoSummary::hourMinute(const DateTime &time) {
    return time.time().toString(QStringLiteral("HH:mm"));
}
