#include "ui/media/viewer_chrome.h"

#include "core/l10n/app_localizations.h"
#include "ui/common/line_icons.h"

#include <QMenu>
#include <QToolButton>

namespace ViewerChrome {

QToolButton *closeButton(QWidget *parent, const QColor &color) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("viewerClose"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setIcon(LineIcons::icon(LineIcons::Kind::close, 24, color));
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
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    QAction *action =
        menu->addAction(LineIcons::icon(LineIcons::Kind::download, 18,
                                        parent->palette().color(QPalette::WindowText)),
                        AppLocalizations::current().mediaDownload());
    action->setObjectName(QStringLiteral("download"));
    QObject::connect(action, &QAction::triggered, button, std::move(download));
    button->setMenu(menu);
    return button;
}

}  // namespace ViewerChrome
