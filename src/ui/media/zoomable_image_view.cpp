/*
 * Draws one image fitted to the widget and lets the user magnify and move it. The state is a scale
 * and a pan offset in widget pixels from the centre; the input handlers change these two, keep
 * them in range and ask for a repaint, and painting derives the target rectangle from them afresh.
 * Because the pan limits depend on the scale, the scale is set before the pan is clamped.
 */
#include "ui/media/zoomable_image_view.h"

#include "ui/common/line_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ZoomableImageView::ZoomableImageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zoomableImage"));
}

void ZoomableImageView::setImage(const QImage &image, bool failed) {
    m_image = image;
    m_failed = failed;
    resetZoom();
}

void ZoomableImageView::setScale(qreal scale) {
    m_scale = std::clamp(scale, 1.0, kMaxScale);
    clampPan();
    update();
}

void ZoomableImageView::resetZoom() {
    m_scale = 1.0;
    m_pan = {};
    update();
}

void ZoomableImageView::clampPan() {
    // At scale 2 a 400 pixel wide widget allows a pan of 200 either way; at scale 1 the limit is
    // 0, which centres the image again.
    const qreal maxX = width() * (m_scale - 1) / 2;
    const qreal maxY = height() * (m_scale - 1) / 2;
    m_pan.setX(std::clamp(m_pan.x(), -maxX, maxX));
    m_pan.setY(std::clamp(m_pan.y(), -maxY, maxY));
}

void ZoomableImageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image.isNull()) {
        if (m_failed) {
            painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
            QRectF icon(0, 0, 64, 64);
            icon.moveCenter(QRectF(rect()).center());
            LineIcons::paint(painter, LineIcons::Kind::brokenImage, icon, Qt::darkGray);
        }
        return;
    }
    // An 800x400 image in a 400x400 widget is fitted to 400x200, then drawn at 800x400 for scale
    // 2.
    QSizeF size = m_image.size();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    size *= m_scale;
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(rect()).center() + m_pan);
    painter.drawImage(target, m_image);
}

void ZoomableImageView::wheelEvent(QWheelEvent *event) {
    // One wheel notch reports 120, so two notches multiply the scale by 1.25 twice, 1.5625 in all;
    // negative steps shrink it.
    const qreal steps = event->angleDelta().y() / 120.0;
    setScale(m_scale * std::pow(1.25, steps));
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event) {
    m_lastPos = event->position();
    event->accept();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event) {
    if (isZoomedIn() && (event->buttons() & Qt::LeftButton)) {
        m_pan += event->position() - m_lastPos;
        clampPan();
        update();
    }
    // Kept up to date even when nothing is panned, so that a drag which starts to pan midway does
    // not jump.
    m_lastPos = event->position();
    event->accept();
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (isZoomedIn()) {
        resetZoom();
    } else {
        setScale(2.0);
    }
    event->accept();
}
