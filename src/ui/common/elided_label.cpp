/*
 * Wraps a fixed text and elides what does not fit. heightForWidth and paintEvent both take their
 * lines from lines(), so the height asked for and the text painted agree. The result for the last
 * width is cached and dropped on a font change; code that changed m_text or m_maxLines later would
 * have to drop it too.
 */
#include "ui/common/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// At least one line is kept, because lines() recognises the last line by its count reaching
// m_maxLines − 1. The tooltip depends on the length alone, not on whether the text is cut.
ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setToolTip(text.size() > 40 ? text : QString());
}

QStringList ElidedLabel::lines(int width) const {
    if (width == m_cachedWidth) {
        return m_cachedLines;
    }
    QStringList out;
    if (m_text.isEmpty() || width <= 0) {
        return out;
    }
    const QFontMetrics metrics(font());
    QString flat = m_text;
    // A one-for-one replacement makes the text a single paragraph, so line breaks come from the
    // width alone.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font());
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what the layout put on
        // it. elidedText returns it unchanged if it fits and otherwise cuts it with an ellipsis.
        if (out.size() == m_maxLines - 1) {
            out.append(metrics.elidedText(flat.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        out.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    m_cachedWidth = width;
    m_cachedLines = out;
    return out;
}

void ElidedLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        // Has to come before updateGeometry, so that the layout's next question is answered with
        // the new font.
        m_cachedWidth = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

int ElidedLabel::heightForWidth(int width) const {
    // Empty text still takes the height of one line.
    const int count = std::max<int>(1, int(lines(width).size()));
    return count * QFontMetrics(font()).lineSpacing();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // Asks for the text on one line up to 400 px; a text 900 px long asks for 400 and the height
    // of its wrapped lines.
    const int width = std::min(metrics.horizontalAdvance(m_text), 400);
    return {width, heightForWidth(std::max(width, 1))};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {20, QFontMetrics(font()).lineSpacing()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    // drawText takes the baseline, so the first line starts one ascent below the top.
    int y = metrics.ascent();
    for (const QString &line : lines(width())) {
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
}
