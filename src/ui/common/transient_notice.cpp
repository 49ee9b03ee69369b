#include "ui/common/transient_notice.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kBottomMargin = 24;
constexpr int kSideMargin = 24;

}  // namespace

void TransientNotice::show(QWidget *anchor, const QString &text, int durationMs) {
    if (!anchor) {
        return;
    }
    QWidget *window = anchor->window();
    auto *label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("transientNotice"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPalette palette = window->palette();
    label->setStyleSheet(
        QStringLiteral(
            "QLabel { background: %1; color: %2; border-radius: 8px; padding: 8px 16px; }")
            .arg(palette.color(QPalette::WindowText).name(),
                 palette.color(QPalette::Window).name()));
    // A long notice wraps inside the window instead of running past its edges.
    label->setWordWrap(true);
    label->setMaximumWidth(std::max(1, window->width() - 2 * kSideMargin));
    label->adjustSize();
    label->move((window->width() - label->width()) / 2,
                window->height() - label->height() - kBottomMargin);
    label->show();
    label->raise();
    QTimer::singleShot(durationMs, label, &QObject::deleteLater);
}
