/*
 * Builds a popup for one memo in a single pass: frame, content, size, then position. It keeps its
 * own copy of the memo, so it does not depend on the list the memo came from.
 */
#include "ui/timeline/timeline_preview_dialog.h"

#include "ui/memo_list/memo_preview_content.h"

#include <QVBoxLayout>

namespace {

constexpr int kPadding = 16;

}  // namespace

TimelinePreviewDialog::TimelinePreviewDialog(const Memo &memo, QWidget *parent)
    : QDialog(parent, Qt::Popup), m_memo(memo) {
    setObjectName(QStringLiteral("timelinePreviewDialog"));
    // Closing destroys the dialog, so it must live on the heap and holders need a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // A popup lies over the page: its edge must show against it in both looks.
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.35f);
    setStyleSheet(QStringLiteral("#timelinePreviewDialog { border: 1px solid %1; }")
                      .arg(edge.name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(new MemoPreviewContent(memo, MemoPreviewContent::Style::dialog,
                                             kMaxWidth - 2 * kPadding, this));
    setMaximumWidth(kMaxWidth);
    // The size must be settled before the move below, which centres by subtracting half of it.
    adjustSize();
    if (parent) {
        const QWidget *window = parent->window();
        const QPoint centre = window->mapToGlobal(window->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
}
