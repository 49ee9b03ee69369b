/*
 * Derives the media box's colours from the given palette, so they follow light and dark themes.
 */
#include "ui/media/media_palette.h"

#include <QPainter>

namespace MediaPalette {

QColor surfaceContainerHighest(const QPalette &palette) {
    const QColor base = palette.color(QPalette::Base);
    // Light bases get darker and dark ones lighter, so the box stands out in both.
    return base.lightness() > 128 ? base.darker(112) : base.lighter(160);
}

void paintBox(QPainter &painter, const QRectF &rect, int cornerRadius, const QPalette &palette) {
    painter.save();
    QColor outline = palette.color(QPalette::WindowText);
    outline.setAlphaF(0.25);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(surfaceContainerHighest(palette));
    // Half a pixel inwards, so the one-pixel outline covers whole pixels and stays inside the
    // rectangle.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.restore();
}

}  // namespace MediaPalette
