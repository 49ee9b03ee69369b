#pragma once

#include "core/common/date_time.h"
#include "core/journal/memo.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the home screen's side panel can show, in this order.
enum class SidePanelType { image, video, pdf, text, audio, markdown };

// A request from a card to the home screen to show one thing in the side panel.
// Paths are absolute, as the card resolved them.
struct SidePanelContent {
    SidePanelType type = SidePanelType::image;
    // image: every image of the memo, and the one shown first.
    QStringList imagePaths;
    int initialIndex = 0;
    // video, audio, pdf, text and markdown: the one file.
    QString path;
    // markdown: the memo the document belongs to.
    std::optional<Memo> memo;

    // The file that names the content: the first image shown or the one file.
    QString primaryPath() const {
        if (type == SidePanelType::image) {
            return imagePaths.value(initialIndex);
        }
        return path;
    }
};

// The memo the next memo will quote: its id, its day and the line shown in the quote.
struct QuotedMemoInfo {
    QString id;
    DateTime date;
    QString preview;

    bool operator==(const QuotedMemoInfo &) const = default;
};
