/*
 * Paints a fixed-height row of a lock in a circle and a line of text, with colours taken from the
 * palette at each paint. The box comes from MediaPalette, so it matches the other media
 * components.
 */
#include "ui/media/locked_placeholder.h"

#include "core/l10n/app_localizations.h"
#include "ui/common/line_icons.h"
#include "ui/media/media_palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCircle = 36;
constexpr int kIcon = 18;
constexpr int kPadding = 12;

}  // namespace

LockedPlaceholder::LockedPlaceholder(int cornerRadius, QWidget *parent)
    : QWidget(parent), m_cornerRadius(cornerRadius) {
    setObjectName(QStringLiteral("lockedPlaceholder"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QString LockedPlaceholder::text() const {
    // Looked up on each call, so a repaint after a language change shows the new text.
    return AppLocalizations::current().mediaSecuredContent();
}

QSize LockedPlaceholder::sizeHint() const {
    // The height is 36 + 2 * 12 = 60, and the Fixed vertical policy holds it there.
    return {240, kCircle + 2 * kPadding};
}

void LockedPlaceholder::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MediaPalette::paintBox(painter, rect(), m_cornerRadius, palette());
    const QColor ink = palette().color(QPalette::WindowText);
    const QRectF circle(kPadding, (height() - kCircle) / 2.0, kCircle, kCircle);
    QColor half = ink;
    half.setAlphaF(0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(half);
    painter.drawEllipse(circle);
    LineIcons::paint(
        painter, LineIcons::Kind::lock,
        QRectF(circle.center() - QPointF(kIcon / 2.0, kIcon / 2.0), QSizeF(kIcon, kIcon)),
        palette().color(QPalette::Base));
    QFont f = font();
    // 14 pixels at 96 dpi are 10.5 points.
    f.setPointSizeF(14 * 0.75);
    painter.setFont(f);
    painter.setPen(ink);
    // At width 240 the circle ends at 48, the text starts at 60 and is 168 wide, which leaves 12
    // free on the right.
    painter.drawText(
        QRectF(circle.right() + kPadding, 0, width() - circle.right() - 2 * kPadding, height()),
        Qt::AlignVCenter | Qt::AlignLeft, text());
}
