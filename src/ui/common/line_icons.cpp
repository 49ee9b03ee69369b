/*
 * Draws the icons from coordinates in a 24 by 24 box, so one description serves every size and
 * pixel ratio. paint scales the painter to the target box and offers the kind to paintSolidGlyph
 * first; if that declines, paint strokes the outline from pathFor with a thinner pen. pixmap runs
 * paint on a transparent pixmap of device pixels, while icon hands the parameters to a
 * LineIconEngine. A kind therefore belongs in exactly one of the two switches, and the glyph code
 * may change the painter freely because paint saves and restores it.
 */
#include "ui/common/line_icons.h"

#include "ui/common/line_icon_engine.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <array>

namespace {

// Paths are drawn in a 24 × 24 box and scaled to the requested one.
QPainterPath pathFor(LineIcons::Kind kind) {
    using K = LineIcons::Kind;
    // Angles for arcTo are in degrees, 0 at three o'clock and positive counterclockwise on screen,
    // so a negative sweep runs clockwise. arcTo first draws a straight line from the current point
    // to the start of the arc, which is why most arcs here begin where the previous segment ended
    // or just after a moveTo.
    QPainterPath p;
    switch (kind) {
        case K::list:
            for (int y : {6, 12, 18}) {
                p.addEllipse(QPointF(5, y), 1, 1);
                p.moveTo(9, y);
                p.lineTo(20, y);
            }
            break;
        case K::clock:
            p.addEllipse(QPointF(12, 12), 9, 9);
            p.moveTo(12, 7);
            p.lineTo(12, 12);
            p.lineTo(16, 14);
            break;
        case K::layers:
            p.moveTo(12, 4);
            p.lineTo(21, 9);
            p.lineTo(12, 14);
            p.lineTo(3, 9);
            p.closeSubpath();
            p.moveTo(3, 13.5);
            p.lineTo(12, 18.5);
            p.lineTo(21, 13.5);
            break;
        case K::pin:
            p.moveTo(12, 21);
            p.cubicTo(7, 15, 5, 12, 5, 9);
            // The circle has its centre at (12, 9) and radius 7: the arc starts at (5, 9), where
            // the curve ended, and runs over the top to (19, 9), where the next curve begins.
            p.arcTo(QRectF(5, 2, 14, 14), 180, -180);
            p.cubicTo(19, 12, 17, 15, 12, 21);
            p.addEllipse(QPointF(12, 9), 2.5, 2.5);
            break;
        case K::paperclip:
            p.moveTo(16, 7);
            p.lineTo(16, 16);
            // One unbroken wire with three half turns, all clockwise: under (12, 16) from x 16 to
            // 8, over (11, 5) from x 8 to 14, then under (12, 15) from x 14 to 10. The lines
            // between them end at or just beside each arc's start, and arcTo bridges the rest.
            p.arcTo(QRectF(8, 12, 8, 8), 0, -180);
            p.lineTo(8, 6);
            p.arcTo(QRectF(8, 2, 6, 6), 180, -180);
            p.lineTo(14, 15);
            p.arcTo(QRectF(10, 13, 4, 4), 0, -180);
            p.lineTo(10, 8);
            break;
        case K::image:
            p.addRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            p.addEllipse(QPointF(8.5, 9.5), 1.5, 1.5);
            p.moveTo(3, 17);
            p.lineTo(9, 12);
            p.lineTo(14, 16);
            p.lineTo(17, 13);
            p.lineTo(21, 17);
            break;
        case K::video:
            p.addRoundedRect(QRectF(2, 6, 14, 12), 2, 2);
            // The lens is left open, since the body's right edge at x = 2 + 14 = 16 already closes
            // it.
            p.moveTo(16, 10);
            p.lineTo(22, 7);
            p.lineTo(22, 17);
            p.lineTo(16, 14);
            break;
        case K::microphone:
            p.addRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
            p.moveTo(5, 11);
            // A positive sweep from 180 passes through the bottom, so the cradle hangs below the
            // capsule. Its lowest point is 11 + 7 = 18, where the stand begins.
            p.arcTo(QRectF(5, 4, 14, 14), 180, 180);
            p.moveTo(12, 18);
            p.lineTo(12, 21);
            break;
        case K::file:
        case K::document:
            p.moveTo(6, 3);
            p.lineTo(14, 3);
            p.lineTo(19, 8);
            p.lineTo(19, 21);
            p.lineTo(6, 21);
            p.closeSubpath();
            p.moveTo(14, 3);
            p.lineTo(14, 8);
            p.lineTo(19, 8);
            if (kind == K::document) {
                for (int y : {12, 15, 18}) {
                    p.moveTo(9, y);
                    p.lineTo(16, y);
                }
            }
            break;
        case K::event:
            p.addRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
            p.moveTo(3, 10);
            p.lineTo(21, 10);
            p.moveTo(8, 3);
            p.lineTo(8, 7);
            p.moveTo(16, 3);
            p.lineTo(16, 7);
            break;
        case K::note:
            p.addRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
            for (int y : {8, 12, 16}) {
                p.moveTo(8, y);
                p.lineTo(16, y);
            }
            break;
        case K::search:
            p.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
            p.moveTo(15.5, 15.5);
            p.lineTo(21, 21);
            break;
        case K::refresh:
            p.moveTo(19.5, 12);
            // Runs counterclockwise from (19.5, 12) over the top to 300 degrees, about (15.8,
            // 18.5), leaving a 60 degree gap at the lower right. The arrowhead's corner sits just
            // above the start.
            p.arcTo(QRectF(4.5, 4.5, 15, 15), 0, 300);
            p.moveTo(19.5, 5);
            p.lineTo(19.5, 10);
            p.lineTo(14.5, 10);
            break;
        case K::settings:
            p.addEllipse(QPointF(12, 12), 3, 3);
            // Eight teeth at 45 degree steps, from the rim at radius 6 out to 9. For i = 2 the
            // angle is 90 degrees and the tooth runs from (12, 18) to (12, 21), downwards because
            // y grows down.
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                p.moveTo(12 + 6 * qCos(a), 12 + 6 * qSin(a));
                p.lineTo(12 + 9 * qCos(a), 12 + 9 * qSin(a));
            }
            p.addEllipse(QPointF(12, 12), 6, 6);
            break;
        case K::sun:
            p.addEllipse(QPointF(12, 12), 4, 4);
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                p.moveTo(12 + 7 * qCos(a), 12 + 7 * qSin(a));
                p.lineTo(12 + 9.5 * qCos(a), 12 + 9.5 * qSin(a));
            }
            break;
        case K::moon:
            p.moveTo(20, 14.5);
            p.arcTo(QRectF(3, 3, 18, 18), -30, -270);
            p.arcTo(QRectF(8, 1, 14, 14), 150, 120);
            break;
        case K::expandDown:
            p.moveTo(6, 9);
            p.lineTo(12, 15);
            p.lineTo(18, 9);
            break;
        case K::expandUp:
            p.moveTo(6, 15);
            p.lineTo(12, 9);
            p.lineTo(18, 15);
            break;
        case K::more:
            for (int y : {6, 12, 18}) {
                p.addEllipse(QPointF(12, y), 1.3, 1.3);
            }
            break;
        case K::close:
            p.moveTo(6, 6);
            p.lineTo(18, 18);
            p.moveTo(18, 6);
            p.lineTo(6, 18);
            break;
        case K::back:
            p.moveTo(20, 12);
            p.lineTo(4, 12);
            p.moveTo(10, 6);
            p.lineTo(4, 12);
            p.lineTo(10, 18);
            break;
        case K::play:
            p.moveTo(8, 5);
            p.lineTo(19, 12);
            p.lineTo(8, 19);
            p.closeSubpath();
            break;
        case K::pause:
            p.moveTo(8, 5);
            p.lineTo(8, 19);
            p.moveTo(16, 5);
            p.lineTo(16, 19);
            break;
        case K::download:
            p.moveTo(12, 4);
            p.lineTo(12, 15);
            p.moveTo(7, 10);
            p.lineTo(12, 15);
            p.lineTo(17, 10);
            p.moveTo(5, 20);
            p.lineTo(19, 20);
            break;
        case K::fullscreen:
            // Each entry is a corner and the directions pointing inwards from it. For {20, 4, -1,
            // 1} the stroke goes (20, 9), (20, 4), (15, 4).
            for (const auto &[x, y, dx, dy] :
                 {std::array{4, 4, 1, 1}, std::array{20, 4, -1, 1}, std::array{4, 20, 1, -1},
                  std::array{20, 20, -1, -1}}) {
                p.moveTo(x, y + 5 * dy);
                p.lineTo(x, y);
                p.lineTo(x + 5 * dx, y);
            }
            break;
        case K::openInNew:
            p.moveTo(11, 5);
            p.lineTo(5, 5);
            p.lineTo(5, 19);
            p.lineTo(19, 19);
            p.lineTo(19, 13);
            p.moveTo(13, 5);
            p.lineTo(19, 5);
            p.lineTo(19, 11);
            p.moveTo(19, 5);
            p.lineTo(11, 13);
            break;
        case K::cloudOff:
        case K::cloudQueue:
        case K::cloudDone:
            p.moveTo(7, 19);
            // The outline goes clockwise through three lobes: the left one from its bottom to its
            // top at (6.5, 10), the large middle one from 160 degrees to (18, 10), and the right
            // one from there down to (18, 19). closeSubpath then draws the flat base back to (7,
            // 19). The three cloud kinds differ only in the mark added afterwards.
            p.arcTo(QRectF(2, 10, 9, 9), 270, -180);
            p.arcTo(QRectF(6, 4, 12, 12), 160, -160);
            p.arcTo(QRectF(14, 10, 8, 9), 90, -180);
            p.closeSubpath();
            if (kind == K::cloudOff) {
                p.moveTo(3, 3);
                p.lineTo(21, 21);
            } else if (kind == K::cloudQueue) {
                p.moveTo(12, 10);
                p.lineTo(12, 14);
                p.lineTo(14.5, 15.5);
            } else {
                p.moveTo(8.5, 13.5);
                p.lineTo(11, 16);
                p.lineTo(15.5, 11.5);
            }
            break;
        case K::stop:
            p.addRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
            break;
        case K::sync:
            p.moveTo(19, 12);
            // Each arc sweeps 160 degrees and so stops 20 degrees short of where the other starts.
            // The second arrowhead is the first turned half round about (12, 12): (16, 4) becomes
            // (8, 20).
            p.arcTo(QRectF(5, 5, 14, 14), 0, 160);
            p.moveTo(5, 12);
            p.arcTo(QRectF(5, 5, 14, 14), 180, 160);
            p.moveTo(16, 4);
            p.lineTo(17, 8);
            p.lineTo(21, 7);
            p.moveTo(8, 20);
            p.lineTo(7, 16);
            p.lineTo(3, 17);
            break;
        case K::phone:
            p.addRoundedRect(QRectF(7, 2, 10, 20), 1.5, 1.5);
            p.moveTo(7, 5);
            p.lineTo(17, 5);
            p.moveTo(7, 19);
            p.lineTo(17, 19);
            break;
        case K::iphone:
            p.addRoundedRect(QRectF(6.5, 2, 11, 20), 3, 3);
            p.moveTo(10.5, 18.5);
            p.lineTo(13.5, 18.5);
            break;
        case K::laptop:
            p.addRoundedRect(QRectF(5, 5, 14, 10), 1, 1);
            p.moveTo(2, 18);
            p.lineTo(22, 18);
            break;
        case K::desktop:
            p.addRoundedRect(QRectF(2, 4, 20, 13), 1.5, 1.5);
            p.moveTo(12, 17);
            p.lineTo(12, 20);
            p.moveTo(8, 20);
            p.lineTo(16, 20);
            break;
        case K::computer:
            p.addRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
            p.moveTo(1, 20);
            p.lineTo(23, 20);
            break;
        case K::devices:
            p.moveTo(4, 17);
            p.lineTo(4, 6);
            p.lineTo(19, 6);
            p.moveTo(2, 19);
            p.lineTo(13, 19);
            p.addRoundedRect(QRectF(15, 9, 6, 11), 1, 1);
            break;
        case K::person:
            p.addEllipse(QPointF(12, 8), 4, 4);
            p.moveTo(4, 21);
            p.cubicTo(4, 15, 8, 14, 12, 14);
            p.cubicTo(16, 14, 20, 15, 20, 21);
            break;
        case K::info:
            p.addEllipse(QPointF(12, 12), 9, 9);
            p.moveTo(12, 11);
            p.lineTo(12, 17);
            p.moveTo(12, 7.5);
            p.lineTo(12, 7.6);
            break;
        case K::chevronRight:
            p.moveTo(9, 5);
            p.lineTo(16, 12);
            p.lineTo(9, 19);
            break;
        case K::logout:
        case K::login: {
            p.moveTo(10, 4);
            p.lineTo(5, 4);
            p.lineTo(5, 20);
            p.lineTo(10, 20);
            p.moveTo(9, 12);
            p.lineTo(21, 12);
            // The arrow points out of the door for logout, into it for login.
            const qreal tip = kind == K::logout ? 21 : 9;
            // The head's wings lie 4 behind its tip: x 17 for a tip at 21, x 13 for a tip at 9.
            // The shaft from 9 to 21 serves both kinds.
            const qreal back = kind == K::logout ? 17 : 13;
            p.moveTo(back, 8);
            p.lineTo(tip, 12);
            p.lineTo(back, 16);
            break;
        }
        case K::language:
            p.addEllipse(QPointF(12, 12), 9, 9);
            p.addEllipse(QRectF(8, 3, 8, 18));
            p.moveTo(3, 12);
            p.lineTo(21, 12);
            break;
        case K::shield:
            p.moveTo(12, 3);
            p.lineTo(19, 6);
            p.lineTo(19, 11);
            p.cubicTo(19, 16, 16, 19, 12, 21);
            p.cubicTo(8, 19, 5, 16, 5, 11);
            p.lineTo(5, 6);
            p.closeSubpath();
            break;
        case K::bug:
            p.addRoundedRect(QRectF(8, 8, 8, 12), 4, 4);
            p.moveTo(9, 8);
            p.arcTo(QRectF(9, 4, 6, 6), 180, -180);
            for (int y : {10, 14, 18}) {
                p.moveTo(8, y);
                p.lineTo(4, y - 1);
                p.moveTo(16, y);
                p.lineTo(20, y - 1);
            }
            break;
        case K::check:
            p.moveTo(5, 12.5);
            p.lineTo(10, 17.5);
            p.lineTo(19, 7);
            break;
        case K::folder:
            p.moveTo(3, 6);
            p.lineTo(9, 6);
            p.lineTo(11, 8);
            p.lineTo(21, 8);
            p.lineTo(21, 19);
            p.lineTo(3, 19);
            p.closeSubpath();
            break;
        case K::help:
            p.addEllipse(QPointF(12, 12), 9, 9);
            p.moveTo(9.5, 9.5);
            // From (9.5, 9.5) clockwise over the top to 300 degrees, about (13.3, 11.7), from
            // where the line leads down to the stem's end at (12, 14).
            p.arcTo(QRectF(9.5, 7, 5, 5), 180, -240);
            p.lineTo(12, 14);
            p.moveTo(12, 17);
            p.lineTo(12, 17.1);
            break;
        // These yield an empty path, which paint does not reach because paintSolidGlyph returns
        // true for them. A kind listed here without a case there would draw nothing.
        case K::lock:
        case K::brokenImage:
        case K::link:
        case K::location:
        case K::article:
        case K::reply:
        case K::audio:
        case K::today:
        case K::remove:
        case K::edit:
        case K::quote:
            break;  // solid glyphs, drawn by paintSolidGlyph
    }
    return p;
}

// The glyphs drawn with filled parts and a heavier stroke (on memo cards); false for the
// kinds drawn as plain paths.
bool paintSolidGlyph(QPainter &painter, LineIcons::Kind kind, const QColor &color) {
    using Kind = LineIcons::Kind;
    // The width is in units of the 24 box and grows with the painter's scale: 2.0 becomes 4 in a
    // box of 48.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
        case Kind::lock:
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
            painter.setBrush(Qt::NoBrush);
            // Unlike QPainterPath::arcTo, drawArc counts in sixteenths of a degree, hence the
            // factor 16. This upper half ends at (8, 10) and (16, 10), and the two short lines
            // carry it down to the body at y = 11.
            painter.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
            painter.drawLine(QPointF(8, 10), QPointF(8, 11));
            painter.drawLine(QPointF(16, 10), QPointF(16, 11));
            break;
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
            // drawPolyline does not close its shape, so the first point is repeated at the end.
            painter.drawPolyline(
                QPolygonF({QPointF(4, 18), QPointF(8, 15), QPointF(12, 18), QPointF(16, 15),
                           QPointF(20, 18), QPointF(20, 20), QPointF(4, 20), QPointF(4, 18)}));
            break;
        }
        case Kind::link:
            // The translation acts on the coordinates first and the rotation second. The middle of
            // the two links, (12, 11.5), moves to (0, 16.5) and is then turned to about (11.7,
            // 11.7), close to the centre of the box. The transform stays on the painter until
            // paint restores it.
            painter.rotate(-45);
            painter.translate(-12, 5);
            painter.drawRoundedRect(QRectF(3, 8, 10, 7), 3.5, 3.5);
            painter.drawRoundedRect(QRectF(11, 8, 10, 7), 3.5, 3.5);
            break;
        case Kind::today:
            painter.drawRoundedRect(QRectF(4, 5, 16, 15), 2, 2);
            painter.drawLine(QPointF(4, 10), QPointF(20, 10));
            painter.drawLine(QPointF(8, 3), QPointF(8, 6));
            painter.drawLine(QPointF(16, 3), QPointF(16, 6));
            painter.setBrush(color);
            painter.drawRect(QRectF(13, 13, 4, 4));
            break;
        case Kind::location: {
            QPainterPath path;
            path.moveTo(12, 21);
            path.cubicTo(6, 14, 5, 11, 5, 9);
            path.arcTo(QRectF(5, 2, 14, 14), 180, -180);
            path.cubicTo(19, 11, 18, 14, 12, 21);
            painter.drawPath(path);
            painter.drawEllipse(QPointF(12, 9), 2.5, 2.5);
            break;
        }
        case Kind::article:
            painter.drawPolyline(
                QPolygonF({QPointF(14, 3), QPointF(6, 3), QPointF(6, 21), QPointF(18, 21),
                           QPointF(18, 7), QPointF(14, 3), QPointF(14, 7), QPointF(18, 7)}));
            painter.drawLine(QPointF(9, 12), QPointF(15, 12));
            painter.drawLine(QPointF(9, 16), QPointF(15, 16));
            break;
        case Kind::reply:
            painter.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(4, 10), QPointF(9, 15)}));
            // A clockwise quarter turn from (12, 10), where the shaft ends, down to (20, 18).
            painter.drawArc(QRectF(4, 10, 16, 16), 90 * 16, -90 * 16);
            painter.drawLine(QPointF(4, 10), QPointF(12, 10));
            break;
        case Kind::audio:
            painter.drawLine(QPointF(10, 18), QPointF(10, 4));
            painter.drawLine(QPointF(10, 4), QPointF(18, 6));
            painter.setBrush(color);
            // The head's right edge is at 7.5 + 2.5 = 10, the x of the stem.
            painter.drawEllipse(QPointF(7.5, 18), 2.5, 2.5);
            break;
        case Kind::remove:
            painter.drawLine(QPointF(4, 6), QPointF(20, 6));
            painter.drawLine(QPointF(9, 6), QPointF(10, 3));
            painter.drawLine(QPointF(10, 3), QPointF(14, 3));
            painter.drawLine(QPointF(14, 3), QPointF(15, 6));
            painter.drawPolyline(
                QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
            painter.drawLine(QPointF(10, 10), QPointF(10, 17));
            painter.drawLine(QPointF(14, 10), QPointF(14, 17));
            break;
        case Kind::edit:
            painter.drawPolygon(QPolygonF(
                {QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
            break;
        case Kind::quote:
            painter.setBrush(color);
            painter.drawEllipse(QPointF(8, 10), 3, 3);
            painter.drawEllipse(QPointF(16, 10), 3, 3);
            painter.drawLine(QPointF(11, 10), QPointF(8, 18));
            painter.drawLine(QPointF(19, 10), QPointF(16, 18));
            break;
        default:
            // The pen and brush have already been changed at this point; paint sets both again
            // before it strokes the path.
            return false;
    }
    return true;
}

}  // namespace

void LineIcons::paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The shorter side sets the scale, so the icon keeps its proportions: a 36 by 24 box gives
    // 1.0. The icon then sits at the box's left or top edge and is not centred. Translating before
    // scaling keeps the offset in the caller's units.
    const qreal scale = std::min(box.width(), box.height()) / 24.0;
    painter.scale(scale, scale);
    if (paintSolidGlyph(painter, kind, color)) {
        painter.restore();
        return;
    }
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // A cosmetic pen would keep its width in device pixels whatever the scale; this one thins with
    // the icon, to 1.2 in a box of 16.
    pen.setCosmetic(false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pathFor(kind));
    painter.restore();
}

QPixmap LineIcons::pixmap(Kind kind, int size, const QColor &color, qreal devicePixelRatio) {
    // The pixmap is allocated in device pixels but painted in logical ones: size 24 at ratio 1.5
    // gives 36 by 36 pixels, and once the ratio is set the painter still sees a box of 24.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it must be cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, kind, QRectF(0, 0, size, size), color);
    return pm;
}

QIcon LineIcons::icon(Kind kind, int size, const QColor &color) {
    // QIcon takes ownership of the engine.
    return QIcon(new LineIconEngine(kind, size, color));
}
