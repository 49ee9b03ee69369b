/*
 * Paints a file card by hand, with no child widgets: a type icon on the left, an open mark on the
 * right and one or two text lines between. The constructor derives the texts from the path and
 * size once, and paintEvent() fits them to the current width. The card has no click handling of
 * its own beyond the hand cursor.
 */
#include "ui/media/file_card_widget.h"

#include "core/media/media_service.h"
#include "ui/common/line_icons.h"
#include "ui/media/media_palette.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kIcon = 28;
constexpr int kOpenIcon = 20;
constexpr int kPadding = 12;

// Several file types share one drawing. With no default case, compilers can warn when an
// enumerator is added but not handled here.
LineIcons::Kind lineIcon(MediaService::FileIcon icon) {
    switch (icon) {
        case MediaService::FileIcon::pdf:
        case MediaService::FileIcon::textDocument:
            return LineIcons::Kind::document;
        case MediaService::FileIcon::article:
            return LineIcons::Kind::article;
        case MediaService::FileIcon::table:
        case MediaService::FileIcon::slideShow:
        case MediaService::FileIcon::archive:
        case MediaService::FileIcon::generic:
            break;
    }
    return LineIcons::Kind::file;
}

}  // namespace

// An absent size gives an empty text, which paintEvent() takes as a sign to leave out the second
// line. A size of 0 is present and is still formatted.
FileCardWidget::FileCardWidget(const QString &path, std::optional<qint64> size, QWidget *parent)
    : QWidget(parent),
      m_extension(MediaService::getFileExtension(path)),
      m_displayName(MediaService::displayName(path)),
      m_sizeText(size ? MediaService::formatFileSize(*size) : QString()) {
    setObjectName(QStringLiteral("fileCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_displayName);
}

QSize FileCardWidget::sizeHint() const {
    // The vertical policy is Fixed, so 56 is the height a layout gives the card; the width of 240
    // can grow.
    return {240, 56};
}

void FileCardWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MediaPalette::paintBox(painter, rect(), 8, palette());
    const QColor ink = palette().color(QPalette::WindowText);
    LineIcons::paint(painter, lineIcon(MediaService::getFileIcon(m_extension)),
                     QRectF(kPadding, (height() - kIcon) / 2.0, kIcon, kIcon), ink);
    LineIcons::paint(
        painter, LineIcons::Kind::openInNew,
        QRectF(width() - kPadding - kOpenIcon, (height() - kOpenIcon) / 2.0, kOpenIcon, kOpenIcon),
        ink);
    // 12 + 28 + 12 puts the text at x = 52.
    const int left = kPadding + kIcon + kPadding;
    // At a width of 240 this leaves 240 - 52 - 12 - 20 - 12 = 144 pixels. On a very narrow card
    // the sum goes negative and is held at 0.
    const int textWidth = std::max(0, width() - left - kPadding - kOpenIcon - kPadding);
    QFont nameFont = font();
    nameFont.setPointSizeF(14 * 0.75);
    QFont sizeFont = font();
    sizeFont.setPointSizeF(12 * 0.75);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics sizeMetrics(sizeFont);
    // The lines are centred as one block with a 2 pixel gap. With heights of 18 and 15 the total
    // is 35, so on a 56 pixel card y starts at 10; without a size the name is centred alone.
    const int total = nameMetrics.height() + (m_sizeText.isEmpty() ? 0 : 2 + sizeMetrics.height());
    int y = (height() - total) / 2;
    painter.setFont(nameFont);
    painter.setPen(ink);
    painter.drawText(QRect(left, y, textWidth, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_displayName, Qt::ElideRight, textWidth));
    if (!m_sizeText.isEmpty()) {
        y += nameMetrics.height() + 2;
        painter.setFont(sizeFont);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(left, y, textWidth, sizeMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_sizeText);
    }
}
