/*
 * Builds the panel once, in the constructor, in one of three forms. A viewer made by MediaViewers
 * fills the panel; failing that, a header with icon, name and close button stands above either the
 * markdown editor or a button that opens the file in another application. The viewer's callback,
 * the editor's onClose and the close button all end in closeRequested, so whoever listens to that
 * signal decides what becomes of the panel. Showing other content takes a new widget, as nothing
 * here rebuilds the layout.
 */
#include "ui/home/side_panel_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/media/media_service.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher.h"
#include "ui/common/elided_label.h"
#include "ui/common/line_icons.h"
#include "ui/markdown/markdown_editor_screen.h"
#include "ui/media/media_viewers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

LineIcons::Kind iconFor(SidePanelType type) {
    switch (type) {
        case SidePanelType::image:
            return LineIcons::Kind::brokenImage;
        case SidePanelType::video:
            return LineIcons::Kind::video;
        case SidePanelType::audio:
            return LineIcons::Kind::audio;
        case SidePanelType::markdown:
            return LineIcons::Kind::article;
        case SidePanelType::pdf:
        case SidePanelType::text:
            break;
    }
    return LineIcons::Kind::file;
}

}  // namespace

SidePanelWidget::SidePanelWidget(SidePanelContent content, MediaServices *media,
                                 MemoCommands &commands, PlatformPlugins &platform, QWidget *parent)
    : QWidget(parent), m_platform(platform), m_content(std::move(content)) {
    setObjectName(QStringLiteral("sidePanel"));
    // Without media services, or when create returns null, control falls through to the header
    // layout below. A viewer returns early, since a widget holds one layout and the header would
    // need a second.
    if (media) {
        if (QWidget *viewer = MediaViewers::create(m_content, *media, this,
                                                   [this] { Q_EMIT closeRequested(); })) {
            auto *fill = new QVBoxLayout(this);
            // The left pixel stays free for the line that paintEvent draws.
            fill->setContentsMargins(1, 0, 0, 0);
            fill->addWidget(viewer);
            viewer->setFocus();
            return;
        }
    }
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor ink = palette().color(QPalette::WindowText);
    auto *column = new QVBoxLayout(this);
    // The 17 on the left is that 1-pixel line plus the 16 used on the right.
    column->setContentsMargins(17, 32, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    // A disabled button serves as a plain picture here, so it takes no clicks.
    auto *icon = new QToolButton(this);
    icon->setEnabled(false);
    icon->setAutoRaise(true);
    icon->setIcon(LineIcons::icon(iconFor(m_content.type), 20, ink));
    header->addWidget(icon);
    header->addWidget(new ElidedLabel(MediaService::displayName(m_content.primaryPath()), 1, this),
                      1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("sidePanelClose"));
    close->setAutoRaise(true);
    close->setToolTip(texts.sidePanelClose());
    close->setIcon(LineIcons::icon(LineIcons::Kind::close, 20, ink));
    connect(close, &QToolButton::clicked, this, &SidePanelWidget::closeRequested);
    header->addWidget(close);
    column->addLayout(header);

    if (m_content.type == SidePanelType::markdown) {
        MarkdownEditorScreen::Inputs inputs;
        inputs.filePath = m_content.primaryPath();
        inputs.editingMemo = m_content.memo;
        inputs.onClose = [this] { Q_EMIT closeRequested(); };
        // The guarded pointer turns null once the panel is destroyed, so a save reported later
        // emits nothing.
        inputs.onSaved = [self = QPointer<SidePanelWidget>(this)](const Memo &) {
            if (self) {
                Q_EMIT self->saved();
            }
        };
        column->addWidget(new MarkdownEditorScreen(std::move(inputs), commands, platform, this), 1);
        return;
    }
    // Anything without a viewer of its own opens in the system's application.
    auto *open = new QPushButton(texts.sidePanelOpen(), this);
    open->setObjectName(QStringLiteral("sidePanelOpen"));
    connect(open, &QPushButton::clicked, this,
            [this] { m_platform.urlLauncher().openFile(m_content.primaryPath()); });
    column->addWidget(open, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void SidePanelWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(QRect(0, 0, 1, height()), palette().color(QPalette::WindowText));
}
