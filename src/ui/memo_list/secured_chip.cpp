#include "ui/memo_list/secured_chip.h"

#include "ui/media/image_loader.h"

#include "ui/common/line_icons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIconSize = 14;
constexpr int kGap = 4;
constexpr int kPadding = 4;
constexpr int kCornerRadius = 4;
constexpr qreal kTextPointSize = 16;

}  // namespace

QString SecuredChip::placeholder(const QStringList &segments, int index) {
    static const QString word = QStringLiteral("보안텍스트임");
    static const QChar filler = QChar(0xAC00);  // 가
    int length = 3;
    if (index >= 0 && index < segments.size()) {
        // A 40-character segment gives 5, so the first five characters of the word are used. One
        // of 100 characters gives 12, clamped to 10: the whole six-character word and four
        // fillers.
        length = std::clamp(int(segments.at(index).size() / 8), 2, 10);
    }
    QString text = word.left(std::min(length, 6));
    return text.leftJustified(length, filler);
}

QImage SecuredChip::render(const QString &placeholder, const QFont &font, const QColor &background,
                           const QColor &foreground, qreal devicePixelRatio) {
    QFont textFont = font;
    textFont.setPointSizeF(kTextPointSize);
    const QFontMetrics metrics(textFont);
    const int height = std::max(metrics.height(), kIconSize) + 2;
    const int width =
        kPadding + kIconSize + kGap + metrics.horizontalAdvance(placeholder) + kPadding;
    // At a ratio of 2, a 60 by 24 chip gets 120 by 48 pixels, while the painting below keeps using
    // logical units.
    QImage image(QSize(width, height) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read for the blur.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, width, height), kCornerRadius, kCornerRadius);
        painter.fillPath(box, background);
        LineIcons::paint(painter, LineIcons::Kind::lock,
                         QRectF(kPadding, (height - kIconSize) / 2.0, kIconSize, kIconSize),
                         foreground);
        painter.setFont(textFont);
        painter.setPen(foreground);
        painter.drawText(QRectF(kPadding + kIconSize + kGap, 0, width, height),
                         Qt::AlignVCenter | Qt::AlignLeft, placeholder);
    }
    QImage blurred = ImageLoader::blurred(image);
    blurred.setDevicePixelRatio(devicePixelRatio);
    return blurred;
}
