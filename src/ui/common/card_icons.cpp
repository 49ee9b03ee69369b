/*
 * Draws each icon from lines, arcs and simple shapes in one colour. paint does the work on any
 * painter and box; pixmap wraps it for callers that need a ready image at a given pixel ratio.
 */
#include "ui/common/card_icons.h"

#include <QPainter>
#include <QPainterPath>

// `size` is in logical pixels: 16 at a ratio of 2 gives a pixmap of 32 × 32 that is still painted
// as 16 × 16.
QPixmap CardIcons::pixmap(Kind kind, int size, const QColor &color, qreal devicePixelRatio) {
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, so it is cleared before the strokes go on.
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, kind, QRectF(0, 0, size, size), color);
    return pm;
}

// The caller's painter gets its transform, pen and brush back at the end, so a case may change
// them freely but must not return early. A kind without a case draws nothing.
void CardIcons::paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Icons are drawn on a 24-unit grid.
    painter.translate(box.topLeft());
    // The pen scales along with the shapes: its 2 units are 2 px in a 24 px box and 1 px in a 12
    // px box. A box that is not square stretches the icon.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
        case Kind::lock:
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
            painter.setBrush(Qt::NoBrush);
            // The shackle is the upper half of an ellipse centred at y = 10; the two short lines
            // carry its ends down to the body at y = 11.
            painter.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
            painter.drawLine(QPointF(8, 10), QPointF(8, 11));
            painter.drawLine(QPointF(16, 10), QPointF(16, 11));
            break;
        // Two separate outlines with jagged facing edges, so the frame looks torn across.
        case Kind::brokenImage: {
            QPainterPath path;
            path.moveTo(4, 13);
            path.lineTo(4, 4);
            path.lineTo(20, 4);
            path.lineTo(20, 11);
            path.lineTo(16, 14);
            path.lineTo(12, 11);
            path.lineTo(8, 14);
            path.closeSubpath();
            painter.drawPath(path);
            // drawPolyline does not close a shape, so the first point is repeated at the end.
            painter.drawPolyline(
                QPolygonF({QPointF(4, 18), QPointF(8, 15), QPointF(12, 18), QPointF(16, 15),
                           QPointF(20, 18), QPointF(20, 20), QPointF(4, 20), QPointF(4, 18)}));
            break;
        }
        case Kind::link:
            // Tilts the two overlapping links so that the chain rises to the right. The shift is
            // applied to the points before the rotation: the chain's middle (12, 11.5) moves to
            // (0, 16.5) and turns to about (11.7, 11.7), near the centre of the grid.
            painter.rotate(-45);
            painter.translate(-12, 5);
            painter.drawRoundedRect(QRectF(3, 8, 10, 7), 3.5, 3.5);
            painter.drawRoundedRect(QRectF(11, 8, 10, 7), 3.5, 3.5);
            break;
        // Both are the same calendar sheet; `today` adds a filled day square.
        case Kind::event:
        case Kind::today:
            painter.drawRoundedRect(QRectF(4, 5, 16, 15), 2, 2);
            painter.drawLine(QPointF(4, 10), QPointF(20, 10));
            painter.drawLine(QPointF(8, 3), QPointF(8, 6));
            painter.drawLine(QPointF(16, 3), QPointF(16, 6));
            if (kind == Kind::today) {
                painter.setBrush(color);
                painter.drawRect(QRectF(13, 13, 4, 4));
            }
            break;
        case Kind::location: {
            QPainterPath path;
            path.moveTo(12, 21);
            path.cubicTo(6, 14, 5, 11, 5, 9);
            // Starts at (5, 9), where the first curve ends, and runs clockwise over the top to
            // (19, 9), where the second begins. Path angles are in whole degrees, unlike the
            // sixteenths drawArc takes.
            path.arcTo(QRectF(5, 2, 14, 14), 180, -180);
            path.cubicTo(19, 11, 18, 14, 12, 21);
            painter.drawPath(path);
            painter.drawEllipse(QPointF(12, 9), 2.5, 2.5);
            break;
        }
        case Kind::article:
        case Kind::file:
            // One stroke draws the page and then its folded corner: after reaching (18, 7) it goes
            // back along the cut to (14, 3) and round the fold.
            painter.drawPolyline(
                QPolygonF({QPointF(14, 3), QPointF(6, 3), QPointF(6, 21), QPointF(18, 21),
                           QPointF(18, 7), QPointF(14, 3), QPointF(14, 7), QPointF(18, 7)}));
            if (kind == Kind::article) {
                painter.drawLine(QPointF(9, 12), QPointF(15, 12));
                painter.drawLine(QPointF(9, 16), QPointF(15, 16));
            }
            break;
        case Kind::reply:
            painter.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(4, 10), QPointF(9, 15)}));
            // A quarter circle from (12, 10), where the straight line from the arrowhead ends,
            // round to (20, 18).
            painter.drawArc(QRectF(4, 10, 16, 16), 90 * 16, -90 * 16);
            painter.drawLine(QPointF(4, 10), QPointF(12, 10));
            break;
        case Kind::audio:
            painter.drawLine(QPointF(10, 18), QPointF(10, 4));
            painter.drawLine(QPointF(10, 4), QPointF(18, 6));
            painter.setBrush(color);
            // The note's head reaches x = 10 on its right, which is where the stem stands.
            painter.drawEllipse(QPointF(7.5, 18), 2.5, 2.5);
            break;
        case Kind::video:
            painter.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
            painter.setBrush(color);
            painter.drawPolygon(QPolygonF({QPointF(10, 9), QPointF(15, 12), QPointF(10, 15)}));
            break;
        case Kind::remove:
            painter.drawLine(QPointF(4, 6), QPointF(20, 6));
            painter.drawLine(QPointF(9, 6), QPointF(10, 3));
            painter.drawLine(QPointF(10, 3), QPointF(14, 3));
            painter.drawLine(QPointF(14, 3), QPointF(15, 6));
            // The can narrows from 12 units under the lid to 10 at its foot; the polyline stays
            // open at the top because the lid line closes it.
            painter.drawPolyline(
                QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
            painter.drawLine(QPointF(10, 10), QPointF(10, 17));
            painter.drawLine(QPointF(14, 10), QPointF(14, 17));
            break;
        case Kind::edit:
            // drawPolygon adds the last edge itself, from (9, 19) back to the tip at (4, 20).
            painter.drawPolygon(QPolygonF(
                {QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
            break;
        case Kind::quote:
            painter.setBrush(color);
            painter.drawEllipse(QPointF(8, 10), 3, 3);
            painter.drawEllipse(QPointF(16, 10), 3, 3);
            // Each tail starts at the right edge of its dot (8 + 3 = 11); the second mark is the
            // first moved 8 units to the right.
            painter.drawLine(QPointF(11, 10), QPointF(8, 18));
            painter.drawLine(QPointF(19, 10), QPointF(16, 18));
            break;
        case Kind::close:
            painter.drawLine(QPointF(6, 6), QPointF(18, 18));
            painter.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
    }
    painter.restore();
}
