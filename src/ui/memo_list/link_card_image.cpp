/*
 * Paints a link's picture from bytes it was given, clipped to a shape with rounded top corners.
 * The first paint with bytes and a width sends them to the loader at the current device pixel
 * size, and the answer is kept for the following paints. Until then a placeholder fills the same
 * shape. A failed decode hides the widget, so the layout closes the gap.
 */
#include "ui/memo_list/link_card_image.h"

#include "ui/media/image_loader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

const QColor kPlaceholder(0x9E, 0x9E, 0x9E, 0x55);

// Runs clockwise from the bottom left corner. Angles in arcTo() count anticlockwise from three
// o'clock, so 180 with a sweep of -90 goes from nine to twelve o'clock. The rectangle should be at
// least two radii wide, or the arcs overlap.
QPainterPath topRounded(const QRectF &r, qreal radius) {
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

}  // namespace

LinkCardImage::LinkCardImage(QString imageUrl, QByteArray encoded, QWidget *parent)
    : QWidget(parent), m_imageUrl(std::move(imageUrl)), m_encoded(std::move(encoded)) {
    setObjectName(QStringLiteral("linkImage"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinkCardImage::request(const QSize &devicePixels) {
    ImageLoader::Request request{m_imageUrl, devicePixels, false, m_encoded};
    const QString key = request.key();
    if (key == m_requestedKey) {
        return;
    }
    // Set before load(), which may answer at once; it also keeps later paints from asking for the
    // same size again, even after a failure.
    m_requestedKey = key;
    QPointer<LinkCardImage> self(this);
    ImageLoader::instance().load(request, this, [self, key](const QImage &image) {
        if (!self || self->m_requestedKey != key) {
            return;
        }
        if (image.isNull()) {
            // Queued: a failure known before may be answered inside paintEvent.
            QMetaObject::invokeMethod(self, &QWidget::hide, Qt::QueuedConnection);
            return;
        }
        self->m_image = image;
        self->update();
    });
}

void LinkCardImage::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    // Without bytes there is nothing to decode, and only the placeholder below is drawn.
    if (!m_encoded.isEmpty() && width() > 0) {
        request(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    const QPainterPath shape = topRounded(box, kCornerRadius);
    if (m_image.isNull()) {
        painter.fillPath(shape, kPlaceholder);
        return;
    }
    // An image decoded for another width or ratio (the card was resized or moved to
    // another screen) is stretched until the new one arrives, as is a smaller picture.
    QImage shown = m_image;
    shown.setDevicePixelRatio(dpr);
    QBrush texture(shown);
    const QSizeF imageSize = shown.deviceIndependentSize();
    // A 640x320 pixel image at ratio 2 counts as 320x160; in a 400x160 box it is stretched by 1.25
    // across and 1 down.
    texture.setTransform(
        QTransform::fromScale(box.width() / imageSize.width(), box.height() / imageSize.height()));
    painter.fillPath(shape, texture);
}
