#pragma once

#include "core/journal/memo.h"

#include <QWidget>

// The short read-only rendering of one memo used by the timeline's hover card and its
// preview dialog: time (and end time), location, title, a two-line excerpt and icons
// of the attachment kinds present. Secured markers read "***".
class MemoPreviewContent : public QWidget {
    Q_OBJECT

public:
    enum class Style {
        hoverCard,  // location on its own line, no kind icon, no title fallback
        dialog,     // kind icon and location in the header, "Markdown memo" fallback
    };

    MemoPreviewContent(const Memo &memo, Style style, int maxWidth, QWidget *parent = nullptr);
};
