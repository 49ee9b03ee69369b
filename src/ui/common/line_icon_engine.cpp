/*
 * Answers each request by drawing the icon afresh through LineIcons::paint, keeping no pixmap.
 * Every route takes its colour from colorFor, so a disabled icon looks the same whether painted
 * directly or as a pixmap.
 */
#include "ui/common/line_icon_engine.h"

#include <QPainter>

namespace {

constexpr qreal kDisabledOpacity = 0.38;

}  // namespace

LineIconEngine::LineIconEngine(LineIcons::Kind kind, int size, const QColor &color)
    : m_kind(kind), m_size(size), m_color(color) {}

QColor LineIconEngine::colorFor(QIcon::Mode mode) const {
    QColor color = m_color;
    if (mode == QIcon::Disabled) {
        // Multiplies the colour's own alpha: a half-transparent colour ends at 0.5 × 0.38 = 0.19.
        // Other modes keep the colour as it is.
        color.setAlphaF(color.alphaF() * kDisabledOpacity);
    }
    return color;
}

void LineIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) {
    LineIcons::paint(*painter, m_kind, QRectF(rect), colorFor(mode));
}

QPixmap LineIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

// `size` is in device pixels, as QIcon asks for it.
QPixmap LineIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State,
                                     qreal scale) {
    QPixmap pixmap(size);
    // Set before the painter is opened, so that drawing is in logical units: 48 device pixels at a
    // ratio of 3 make a box of 16 × 16.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    LineIcons::paint(painter, m_kind, QRectF(QPointF(), QSizeF(size) / scale), colorFor(mode));
    return pixmap;
}

QList<QSize> LineIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return {QSize(m_size, m_size)};
}

QIconEngine *LineIconEngine::clone() const {
    // The three constructor arguments are the engine's whole state; a new field has to be copied
    // here too.
    return new LineIconEngine(m_kind, m_size, m_color);
}
