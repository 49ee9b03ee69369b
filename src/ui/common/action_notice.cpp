/*
 * Floats a frame with a text and a button over the anchor's top-level window, outside any layout.
 * The window owns the frame, and a click or the timer, whichever comes first, deletes it. Each
 * call makes a notice of its own, and the newest lies on top.
 */
#include "ui/common/action_notice.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kBottomMargin = 24;

}  // namespace

void ActionNotice::show(QWidget *anchor, const QString &text, const QString &actionText,
                        std::function<void()> action, int durationMs) {
    // Without an anchor there is no window to show in, so the action is dropped unrun.
    if (!anchor) {
        return;
    }
    QWidget *window = anchor->window();
    auto *notice = new QFrame(window);
    notice->setObjectName(QStringLiteral("actionNotice"));
    // Palette references: a notice still shown when the theme changes follows it.
    notice->setStyleSheet(QStringLiteral(
        "#actionNotice { background: palette(window-text); border-radius: 8px; }"
        "#actionNotice QLabel { color: palette(window); }"
        "#actionNotice QPushButton { color: palette(window); background: transparent; "
        "border: none; font-weight: bold; padding: 4px 8px; }"));
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(16, 6, 8, 6);
    row->addWidget(new QLabel(text, notice));
    auto *button = new QPushButton(actionText, notice);
    button->setObjectName(QStringLiteral("actionNoticeButton"));
    row->addWidget(button);
    // `action` must hold a callable. Deletion is deferred because this lambda, with the action it
    // owns, belongs to a connection that dies with the notice and must outlast the call to
    // action().
    QObject::connect(button, &QPushButton::clicked, notice, [notice, action = std::move(action)] {
        notice->hide();
        notice->deleteLater();
        action();
    });
    // The move below needs the final size. In an 800 × 600 window a 300 × 40 notice lands at (250,
    // 536); the place is worked out once and does not follow a later resize.
    notice->adjustSize();
    notice->move((window->width() - notice->width()) / 2,
                 window->height() - notice->height() - kBottomMargin);
    notice->show();
    notice->raise();
    // With the notice as context, the timer's call is dropped if a click or the closing window has
    // already destroyed it.
    QTimer::singleShot(durationMs, notice, &QObject::deleteLater);
}
