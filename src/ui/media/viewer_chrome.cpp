/*
 * Builds the icon buttons for a viewer's top bar: a close button, and a dots button that opens a
 * one-entry menu. Both hand the caller's colour to the icon and to one shared style sheet helper,
 * so the hover tint matches the icon. The close button comes back without a click handler, which
 * the caller has to connect; the download callback is connected here to the menu entry.
 */
#include "ui/media/viewer_chrome.h"

#include "core/l10n/app_localizations.h"
#include "ui/common/line_icons.h"

#include <QMenu>
#include <QToolButton>

namespace ViewerChrome {

namespace {

// The style's own hover panel is light whatever the chrome, which hides a white icon on
// the dark viewers: the hover is a faint tint of the icon's colour instead.
QString toolButtonSheet(const QColor &color) {
    // Each arg() call fills the lowest placeholder left, so red, green and blue must stay in this
    // order: white gives rgba(255, 255, 255, 40). The colour's own alpha is not used.
    return QStringLiteral(
               "QToolButton { border: none; border-radius: 4px; padding: 4px; }"
               "QToolButton:hover, QToolButton:pressed { background: rgba(%1, %2, %3, "
               "40); }"
               "QToolButton::menu-indicator { image: none; }")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

}  // namespace

QToolButton *closeButton(QWidget *parent, const QColor &color) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("viewerClose"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setIcon(LineIcons::icon(LineIcons::Kind::close, 24, color));
    button->setStyleSheet(toolButtonSheet(color));
    button->setToolTip(AppLocalizations::current().sidePanelClose());
    return button;
}

QToolButton *downloadMenuButton(QWidget *parent, const QColor &color,
                                std::function<void()> download) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("viewerMenu"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setIcon(LineIcons::icon(LineIcons::Kind::more, 24, color));
    button->setStyleSheet(toolButtonSheet(color));
    button->setPopupMode(QToolButton::InstantPopup);
    // The button owns the menu through this parent, because setMenu() does not take ownership.
    auto *menu = new QMenu(button);
    // The entry's icon takes the text colour of the parent's palette, not the viewer's icon
    // colour, so parent must not be null.
    QAction *action =
        menu->addAction(LineIcons::icon(LineIcons::Kind::download, 18,
                                        parent->palette().color(QPalette::WindowText)),
                        AppLocalizations::current().mediaDownload());
    action->setObjectName(QStringLiteral("download"));
    // With the button as context, the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::triggered, button, std::move(download));
    button->setMenu(menu);
    return button;
}

}  // namespace ViewerChrome
