#pragma once

#include <QColor>
#include <QPalette>

class QPainter;
class QRectF;

// Colours and the rounded box shared by the inline media components.
namespace MediaPalette {

// The highest surface-container colour: a step away from the base colour.
QColor surfaceContainerHighest(const QPalette &palette);
// The rounded box with a one-pixel outline that file cards, audio players and their
// placeholders sit in.
void paintBox(QPainter &painter, const QRectF &rect, int cornerRadius, const QPalette &palette);

}  // namespace MediaPalette
