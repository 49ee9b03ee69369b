#pragma once

#include "core/journal/memo.h"

#include <QString>

// Plain one-line renderings of a memo for places that show no full card (timeline
// markers, hover cards, previews). Secured markers always read "***".
class MemoSummary {
public:
    // The first line of the content.
    static QString title(const Memo &memo);
    // Lines 2 and 3 of the content joined by a line feed; empty when there are none.
    static QString excerpt(const Memo &memo);
    // The title; for a memo with no content, the file name of its markdown document.
    static QString markerTitle(const Memo &memo);
    // 24-hour hour and minute, "09:05".
    static QString hourMinute(const DateTime &time);
};
