/*
 * Paints one attachment as a rounded tile and reports the user's wishes as signals, without
 * changing the attachment or its own secured flag here. Painting drives loading: paintEvent asks
 * for the image, and the loader's callback stores it and calls update() for another paint. Until
 * then paintContent shows a plain background, and after a failure an icon. A long press and the
 * context menu event both ask for the security toggle, except on link cards.
 */
#include "ui/composer/attachment_tile.h"

#include "ui/common/line_icons.h"
#include "ui/media/image_loader.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

constexpr int kRadius = 8;
constexpr int kMoveTolerance = 8;

// A stand-in for a Gaussian blur of sigma 8 that is cheap enough to run on paint:
// shrink to an eighth and scale back smoothly.
QImage blurred(const QImage &image) {
    // Dividing a QSize rounds, so a side of 3 would become 0 and the scaled image would be null;
    // each side is kept at 1 or more.
    const QSize small = (image.size() / 8).expandedTo(QSize(1, 1));
    return image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void paintLock(QPainter &painter, const QRect &rect) {
    const QPoint c = rect.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawEllipse(c, 16, 16);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRect(c.x() - 7, c.y() - 2, 14, 10), 2, 2);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // The upper half of the shackle, in sixteenths of a degree; its ends come down at about c.y()
    // - 3, just above the body.
    painter.drawArc(QRect(c.x() - 5, c.y() - 9, 10, 12), 0, 180 * 16);
    painter.restore();
}

LineIcons::Kind iconFor(AttachmentTile::Kind kind) {
    switch (kind) {
        case AttachmentTile::Kind::video:
            return LineIcons::Kind::video;
        case AttachmentTile::Kind::audio:
            return LineIcons::Kind::audio;
        case AttachmentTile::Kind::linkCard:
            return LineIcons::Kind::link;
        case AttachmentTile::Kind::image:
            // An image tile gets an icon only once loading has failed, since paintContent returns
            // earlier while it is still decoding.
            return LineIcons::Kind::brokenImage;
        case AttachmentTile::Kind::file:
            break;
    }
    return LineIcons::Kind::file;
}

}  // namespace

AttachmentTile::AttachmentTile(Kind kind, const QString &path, const QString &label, bool secured,
                               QWidget *parent)
    : QWidget(parent), m_kind(kind), m_path(path), m_label(label), m_secured(secured) {
    setFixedSize(kSize, kSize);
    setToolTip(label);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("removeTile"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(20, 20);
    m_close->move(kSize - 22, 2);
    m_close->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(0,0,0,140); color: white; border-radius: "
                       "10px; font-size: 10px; }"));
    connect(m_close, &QToolButton::clicked, this, &AttachmentTile::removeRequested);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_kind != Kind::linkCard) {
            Q_EMIT securityToggleRequested();
        }
    });
}

void AttachmentTile::requestImage(qreal devicePixelRatio) {
    const ImageLoader::Request request{m_path, QSize(kSize, kSize) * devicePixelRatio, m_secured};
    const QString key = request.key();
    // Each paint comes through here, including the one the callback triggers, so an unchanged key
    // must not start another load. A failed image is likewise not asked for again under the same
    // key.
    if (key == m_requestedKey) {
        return;
    }
    // Recorded before load is called, so that the callback's comparison already holds the new key.
    m_requestedKey = key;
    ImageLoader::instance().load(request, this, [this, key](const QImage &image) {
        // A newer request, for instance for another pixel ratio, has replaced this one; its late
        // result must not overwrite the newer image.
        if (key != m_requestedKey) {
            return;
        }
        m_image = image;
        // Separates a failed load from one still running, as m_image is null in both cases.
        m_imageFailed = image.isNull();
        update();
    });
}

void AttachmentTile::paintContent(QPainter &painter, const QRect &rect) const {
    if (m_kind == Kind::image && !m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, m_image);
        return;
    }
    painter.fillRect(rect, palette().color(QPalette::AlternateBase));
    if (m_kind == Kind::image && !m_imageFailed) {
        return;  // still decoding
    }
    const bool labelled = m_kind == Kind::file || m_kind == Kind::linkCard;
    // With a label the icon moves up: it spans 10 to 38 from the top and the text starts at 42.
    // Without one it is centred.
    const QRectF iconRect(rect.center().x() - 14,
                          labelled ? rect.top() + 10 : rect.center().y() - 14, 28, 28);
    LineIcons::paint(painter, iconFor(m_kind), iconRect, palette().color(QPalette::Text));
    if (labelled) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        painter.setFont(f);
        painter.setPen(palette().color(QPalette::Text));
        const QRect textRect = rect.adjusted(4, 42, -4, -2);
        // The label may fill two lines, so it is shortened to twice the width less 8 for what is
        // lost at the break. In a rect 100 wide, textRect has 92 and the limit is 176.
        const QString text =
            painter.fontMetrics().elidedText(m_label, Qt::ElideMiddle, textRect.width() * 2 - 8);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    }
}

void AttachmentTile::paintEvent(QPaintEvent *) {
    // Asked for at paint time, so a window moved to a screen of another ratio gets an
    // image decoded for it.
    if (m_kind == Kind::image) {
        requestImage(devicePixelRatioF());
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), kRadius, kRadius);
    painter.setClipPath(clip);
    // Images come blurred from the loader; the other kinds are blurred here.
    if (m_secured && m_kind != Kind::image) {
        const qreal dpr = devicePixelRatioF();
        // Drawn at device resolution first, because the blur needs finished pixels to work on.
        QImage content(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        content.setDevicePixelRatio(dpr);
        content.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is read for blurring.
            QPainter inner(&content);
            paintContent(inner, rect());
        }
        QImage soft = blurred(content);
        soft.setDevicePixelRatio(dpr);
        painter.drawImage(rect(), soft);
    } else {
        paintContent(painter, rect());
    }
    // Painted last, over the blurred content, so the lock itself stays sharp.
    if (m_secured) {
        paintLock(painter, rect());
    }
}

void AttachmentTile::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_longPress.start();
    }
    QWidget::mousePressEvent(event);
}

void AttachmentTile::mouseMoveEvent(QMouseEvent *event) {
    // The press has become a drag; a shift of exactly kMoveTolerance, such as (4, 4), still counts
    // as holding.
    if (m_longPress.isActive() && (event->pos() - m_pressPos).manhattanLength() > kMoveTolerance) {
        m_longPress.stop();
    }
    QWidget::mouseMoveEvent(event);
}

void AttachmentTile::mouseReleaseEvent(QMouseEvent *event) {
    // A release before the interval is up cancels the toggle; after the timeout this has no
    // effect.
    m_longPress.stop();
    QWidget::mouseReleaseEvent(event);
}

void AttachmentTile::contextMenuEvent(QContextMenuEvent *event) {
    if (m_kind != Kind::linkCard) {
        Q_EMIT securityToggleRequested();
    }
    // Accepted for link cards too, so the event does not go on to the parent widget.
    event->accept();
}
