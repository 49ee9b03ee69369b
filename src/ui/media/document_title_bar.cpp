/*
 * Builds a one-row bar with a close button, a title and, if a download callback was given, a menu
 * button. The bar closes nothing itself: a click first clears the window's keyboard focus and then
 * emits closeClicked() for the host to act on.
 */
#include "ui/media/document_title_bar.h"

#include "core/media/media_service.h"
#include "ui/common/elided_label.h"
#include "ui/media/viewer_chrome.h"

#include <QHBoxLayout>
#include <QToolButton>

DocumentTitleBar::DocumentTitleBar(const QString &path, std::function<void()> download,
                                   QWidget *parent)
    : QWidget(parent), m_title(MediaService::displayName(path)) {
    setObjectName(QStringLiteral("documentTitleBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    const QColor ink = palette().color(QPalette::WindowText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    QToolButton *close = ViewerChrome::closeButton(this, ink);
    connect(close, &QToolButton::clicked, this, [this] {
        // The focus leaves the document before the panel goes.
        if (QWidget *focused = window()->focusWidget()) {
            focused->clearFocus();
        }
        Q_EMIT closeClicked();
    });
    row->addWidget(close);
    auto *title = new ElidedLabel(m_title, 1, this);
    title->setObjectName(QStringLiteral("documentTitle"));
    QFont f = title->font();
    f.setPointSizeF(16 * 0.75);
    title->setFont(f);
    // The stretch of 1 lets the title take the spare width, which pushes the menu to the far edge.
    row->addWidget(title, 1);
    // An empty std::function tests false, so passing none leaves the button out.
    if (download) {
        row->addWidget(ViewerChrome::downloadMenuButton(this, ink, std::move(download)));
    }
}
