#pragma once

#include "ui/media/side_panel_content.h"

#include <functional>
#include <optional>

class MediaServices;
class QWidget;

// Builds the viewer for one side-panel request, and shows viewers over a whole window.
namespace MediaViewers {

// The viewer for `content`, or none for kinds shown elsewhere (markdown). Its
// closeRequested() signal is connected to `close`.
QWidget *create(const SidePanelContent &content, MediaServices &media, QWidget *parent,
                std::function<void()> close);
// What the viewers show for the file at `absolutePath`, by its kind and extension; none
// for files only the system's applications open.
std::optional<SidePanelContent> contentFor(const QString &absolutePath);
// Shows the viewer for `content` over the whole window of `anchor`, with keyboard focus;
// closing it deletes it.
QWidget *showFullWindow(QWidget *anchor, const SidePanelContent &content, MediaServices &media);

}  // namespace MediaViewers
