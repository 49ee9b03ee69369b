/*
 * Paints the drop hint over the whole widget: a tinted, dashed rounded frame, a download arrow
 * built from four lines, and a caption below it.
 */
#include "ui/composer/drop_overlay.h"

#include "core/l10n/app_localizations.h"

#include <QPainter>
#include <QPainterPath>

DropOverlay::DropOverlay(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void DropOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor primary = palette().color(QPalette::Highlight);
    QColor fill = primary;
    fill.setAlphaF(0.15f);
    QPainterPath shape;
    // The 2-pixel pen is centred on the path, so an inset of 1 pixel keeps the full stroke inside
    // the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 24, 24);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(primary, 2, Qt::DashLine));
    painter.drawPath(shape);

    const QPoint c = rect().center();
    painter.setPen(QPen(primary, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft ends 10 pixels above the centre, where both head strokes meet it; the tray line
    // lies 4 above, and the caption starts at the centre.
    painter.drawLine(c.x(), c.y() - 30, c.x(), c.y() - 10);
    painter.drawLine(c.x() - 8, c.y() - 18, c.x(), c.y() - 10);
    painter.drawLine(c.x() + 8, c.y() - 18, c.x(), c.y() - 10);
    painter.drawLine(c.x() - 12, c.y() - 4, c.x() + 12, c.y() - 4);
    QFont f = font();
    f.setBold(true);
    painter.setFont(f);
    painter.drawText(QRect(0, c.y(), width(), 30), Qt::AlignHCenter | Qt::AlignTop,
                     AppLocalizations::current().composerDropFiles());
}
