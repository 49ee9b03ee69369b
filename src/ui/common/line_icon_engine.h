#pragma once

#include "ui/common/line_icons.h"

#include <QIconEngine>

// Draws a line icon as a vector whenever a size and pixel ratio are asked for, so an
// icon is sharp at every ratio (1.5×, 3×, a window moved between screens) instead of
// being scaled from a pixmap made for another one.
class LineIconEngine : public QIconEngine {
public:
    // `size` is the icon's natural size, reported as its one available size.
    LineIconEngine(LineIcons::Kind kind, int size, const QColor &color);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

private:
    QColor colorFor(QIcon::Mode mode) const;

    LineIcons::Kind m_kind;
    int m_size;
    QColor m_color;
};
