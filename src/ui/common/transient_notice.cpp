#include "ui/common/transient_notice.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kBottomMargin = 24;
constexpr int kSideMargin = 24;
constexpr int kMaxWidth = 560;

}  // namespace

void TransientNotice::show(QWidget *anchor, const QString &text, int durationMs) {
    if (!anchor) {
        return;
    }
    QWidget *window = anchor->window();
    auto *label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("transientNotice"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Palette references, not colours: a notice still shown when the theme changes
    // follows it.
    label->setStyleSheet(
        QStringLiteral("QLabel { background: palette(window-text); color: "
                       "palette(window); border-radius: 8px; padding: 8px 16px; }"));
    // A long notice wraps inside the window instead of running past its edges.
    const int widest = std::max(1, std::min(kMaxWidth, window->width() - 2 * kSideMargin));
    if (label->sizeHint().width() > widest) {
        label->setWordWrap(true);
        label->setFixedWidth(widest);
    }
    label->adjustSize();
    label->move((window->width() - label->width()) / 2,
                window->height() - label->height() - kBottomMargin);
    label->show();
    label->raise();
    QTimer::singleShot(durationMs, label, &QObject::deleteLater);
}
