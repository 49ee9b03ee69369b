/*
 * Shows one image as a rounded tile that asks for its picture only when painted. Painting works
 * out the size in device pixels and requests it from the loader; the answer is stored with its
 * request key and triggers another paint. The key ties the two halves together: it stops repeated
 * requests for the same size and discards answers to outdated ones. A null answer turns the tile
 * into its broken state, which makes no further requests.
 */
#include "ui/memo_list/image_tile.h"

#include "ui/common/line_icons.h"
#include "ui/media/image_loader.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLockCircle = 40;
constexpr int kLockIcon = 20;
constexpr int kBrokenIconTile = 32;
constexpr int kBrokenIconFull = 48;
const QColor kPlaceholder(0x9E, 0x9E, 0x9E, 0x55);
const QColor kBrokenBox(0x9E, 0x9E, 0x9E, 0x80);

// The shown height of a full-width image: a steady 3:5 box, so the list never jumps
// when an image arrives.
int fullWidthHeight(int width) {
    // A width of 300 gives 180; widths up to 200 give 120, and from 600 on the height stays 360.
    return std::clamp(width * 3 / 5, 120, 360);
}

}  // namespace

// The broken flag reads m_path, not the parameter, which has been moved from by then; this relies
// on m_path being declared first.
ImageTile::ImageTile(QString absolutePath, QSize fixedSize, bool locked, QWidget *parent)
    : QWidget(parent),
      m_path(std::move(absolutePath)),
      m_fixedSize(fixedSize),
      m_locked(locked),
      m_broken(m_path.isEmpty()) {
    // Layouts ask heightForWidth() only when the size policy carries this flag, so the full-width
    // mode sets it.
    if (m_fixedSize.isEmpty()) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        setFixedSize(m_fixedSize);
    }
}

bool ImageTile::hasHeightForWidth() const {
    return m_fixedSize.isEmpty();
}

int ImageTile::heightForWidth(int width) const {
    if (!m_fixedSize.isEmpty()) {
        return m_fixedSize.height();
    }
    return m_broken ? kBrokenFullWidthHeight : fullWidthHeight(width);
}

QSize ImageTile::sizeHint() const {
    return m_fixedSize.isEmpty() ? QSize(300, heightForWidth(300)) : m_fixedSize;
}

QSize ImageTile::minimumSizeHint() const {
    return m_fixedSize.isEmpty() ? QSize(80, 48) : m_fixedSize;
}

void ImageTile::request(const QSize &devicePixels) {
    ImageLoader::Request request{m_path, devicePixels, m_locked};
    const QString key = request.key();
    if (key == m_requestedKey) {
        return;
    }
    // Stored before load(), so that an answer given during the call already matches.
    m_requestedKey = key;
    QPointer<ImageTile> self(this);
    ImageLoader::instance().load(request, this, [self, key](const QImage &image) {
        // The tile may have been resized since; only the answer to the latest request counts.
        if (!self || self->m_requestedKey != key) {
            return;
        }
        const bool wasBroken = self->m_broken;
        self->m_broken = image.isNull();
        self->m_image = image;
        self->m_imageKey = key;
        // A broken full-width tile has a fixed height instead of one that follows the width, so
        // the layout must run again. An ordinary image arriving changes no size.
        if (wasBroken != self->m_broken) {
            self->updateGeometry();
        }
        self->update();
    });
}

void ImageTile::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    if (!m_broken) {
        // Rounded up so that the picture is not short of a pixel: 101 logical pixels at ratio 1.25
        // ask for 127.
        request(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    if (m_broken) {
        painter.setBrush(kBrokenBox);
        painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
        const int icon = m_fixedSize.isEmpty() ? kBrokenIconFull : kBrokenIconTile;
        LineIcons::paint(painter, LineIcons::Kind::brokenImage,
                         QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon),
                         palette().color(QPalette::WindowText));
        return;
    }
    if (m_image.isNull() || m_imageKey != m_requestedKey) {
        painter.setBrush(kPlaceholder);
        painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    }
    if (!m_image.isNull()) {
        // A textured fill rounds the corners far more cheaply than a clip path. An image
        // decoded for another size (the card was resized, or moved to a screen of
        // another ratio) is stretched until the new one arrives, as is a picture smaller
        // than the tile.
        QImage shown = m_image;
        // With the ratio set, the image's logical size can be compared with the box: 300x180
        // pixels at ratio 2 count as 150x90, which needs a scale of 2 to fill a 300x180 box.
        shown.setDevicePixelRatio(dpr);
        QBrush texture(shown);
        const QSizeF imageSize = shown.deviceIndependentSize();
        texture.setTransform(QTransform::fromScale(box.width() / imageSize.width(),
                                                   box.height() / imageSize.height()));
        painter.setBrush(texture);
        painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    }
    if (m_locked) {
        const QRectF circle((width() - kLockCircle) / 2.0, (height() - kLockCircle) / 2.0,
                            kLockCircle, kLockCircle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 128));
        painter.drawEllipse(circle);
        // (40 - 20) / 2 leaves 10 on each side, which centres the lock in the circle.
        const qreal inset = (kLockCircle - kLockIcon) / 2.0;
        LineIcons::paint(painter, LineIcons::Kind::lock,
                         circle.adjusted(inset, inset, -inset, -inset), Qt::white);
    }
}
