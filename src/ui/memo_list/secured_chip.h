#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

// The masked stand-in for a secured text segment on a card: a lock and a placeholder
// word, blurred, as one inline image.
class SecuredChip {
public:
    // The placeholder's length follows the segment's length (an eighth of it, 2 to
    // 10 characters; 3 for an index without a segment) so that the masked line keeps
    // roughly its shape. It is the same in every language.
    static QString placeholder(const QStringList &segments, int index);

    static QImage render(const QString &placeholder, const QFont &font, const QColor &background,
                         const QColor &foreground, qreal devicePixelRatio);
};
