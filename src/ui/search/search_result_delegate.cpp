/*
 * Draws search results as rounded cards and works out which parts of the text are bold. paint()
 * takes the masked text from the model, splits it with buildHighlightedText() and passes the spans
 * to drawSpans(), which wraps them and elides what does not fit. sizeHint() adds up the same
 * margins, fonts and line limit that paint() uses, so a change to the layout of one has to be made
 * in the other too.
 */
#include "ui/search/search_result_delegate.h"

#include "core/search/memo_search.h"
#include "ui/common/line_icons.h"
#include "ui/search/search_result_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kOuterX = 12;
constexpr int kOuterY = 4;
constexpr int kPadding = 12;
constexpr int kIconSize = 14;
constexpr int kRowGap = 4;

// Turns consecutive spans into character ranges for QTextLayout, counting positions across all
// spans. Ranges are cut at `limit`: for "ab" normal and "cd" bold, the range is start 2, length 2,
// but with a limit of 3 its length is min(2, 3 - 2) = 1. A bold span that starts at or after the
// limit is left out.
QList<QTextLayout::FormatRange> boldRanges(const QList<SearchResultDelegate::Span> &spans,
                                           const QFont &bold, int limit) {
    QList<QTextLayout::FormatRange> ranges;
    int at = 0;
    for (const SearchResultDelegate::Span &span : spans) {
        const int length = static_cast<int>(span.text.size());
        if (span.bold && at < limit) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = std::min(length, limit - at);
            range.format.setFont(bold);
            ranges.append(range);
        }
        at += length;
    }
    return ranges;
}

// Draws `spans` in at most `maxLines` lines of `width`, the last ending in an
// ellipsis when text remains; returns the height used.
qreal drawSpans(QPainter *painter, const QList<SearchResultDelegate::Span> &spans,
                const QFont &font, const QPointF &origin, int width, int maxLines) {
    QString text;
    for (const auto &span : spans) {
        text += span.text;
    }
    QFont bold = font;
    bold.setBold(true);
    QTextLayout layout(text, font);
    layout.setFormats(boldRanges(spans, bold, static_cast<int>(text.size())));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    qreal y = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append(line);
    }
    // Compares where the last laid-out line stops with the whole text: a line starting at 40 with
    // 35 characters ends at 75, so a text of 100 is truncated.
    const bool truncated =
        !lines.isEmpty() && lines.last().textStart() + lines.last().textLength() < text.size();
    layout.endLayout();
    if (!truncated) {
        layout.draw(painter, origin);
        return y;
    }
    // Every line but the last as laid out; the last one elided on its own.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        lines[i].draw(painter, origin);
    }
    const QTextLine last = lines.last();
    const int tailStart = last.textStart();
    // Elides everything from the start of the last line, not just the part that fitted, so that
    // the ellipsis stands for the real remainder. Measuring in the bold font leaves room for bold
    // matches, which are usually wider than normal text.
    const QString tail = QFontMetrics(bold).elidedText(text.mid(tailStart), Qt::ElideRight, width);
    QList<SearchResultDelegate::Span> tailSpans;
    int at = 0;
    // Rebuilds the spans relative to the tail. With the tail starting at 4, a bold span covering 0
    // to 7 contributes its characters 4 to 7, and a span that ends at or before 4 is skipped.
    for (const auto &span : spans) {
        const int start = std::max(at, tailStart);
        const int end = at + static_cast<int>(span.text.size());
        if (end > start) {
            tailSpans.append({text.mid(start, end - start), span.bold});
        }
        at = end;
    }
    QTextLayout tailLayout(tail, font);
    // The elided tail ends in "…"; only the kept characters carry the bold ranges.
    tailLayout.setFormats(boldRanges(tailSpans, bold, static_cast<int>(tail.size()) - 1));
    tailLayout.beginLayout();
    QTextLine line = tailLayout.createLine();
    line.setLineWidth(width);
    // The tail has a layout of its own that starts at zero, so it takes the y of the line it
    // replaces.
    line.setPosition(QPointF(0, last.y()));
    tailLayout.endLayout();
    tailLayout.draw(painter, origin);
    return y;
}

}  // namespace

QList<SearchResultDelegate::Span> SearchResultDelegate::buildHighlightedText(const QString &text,
                                                                             const QString &query) {
    QList<Span> spans;
    qsizetype from = 0;
    // Relies on the ranges being in ascending order without overlap, because `from` only moves
    // forward. For the text "Tea and tea" and the query "tea" the spans are "Tea" bold, " and "
    // normal and "tea" bold. Without a match the whole text becomes one normal span, and an empty
    // text gives no spans.
    for (const TextRange &range : MemoSearch::matchRanges(text, query)) {
        if (range.start > from) {
            spans.append({text.mid(from, range.start - from), false});
        }
        spans.append({text.mid(range.start, range.length()), true});
        from = range.end;
    }
    if (from < text.size()) {
        spans.append({text.mid(from), false});
    }
    return spans;
}

QFont SearchResultDelegate::dateFont(const QFont &base) const {
    QFont f = base;
    f.setPointSizeF(9);  // 12 logical pixels
    return f;
}

QFont SearchResultDelegate::textFont(const QFont &base) const {
    QFont f = base;
    f.setPointSizeF(10.5);  // 14 logical pixels
    return f;
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &) const {
    // Reserves room for kMaxLines lines even when the text needs one, so the height depends on the
    // fonts and not on the memo. With a date height of 15 and a line spacing of 18 it is 8 + 24 +
    // 15 + 4 + 36 = 87.
    const int height = 2 * kOuterY + 2 * kPadding + QFontMetrics(dateFont(option.font)).height() +
                       kRowGap + kMaxLines * QFontMetrics(textFont(option.font)).lineSpacing();
    return {option.rect.width(), height};
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const auto *model = qobject_cast<const SearchResultModel *>(index.model());
    // The view must use SearchResultModel directly: with a proxy model in between the cast gives
    // null and the row stays blank.
    if (model == nullptr) {
        return;
    }
    const Memo &memo = model->memoAt(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = option.palette;
    // The outer margins lie inside the row, which leaves gaps between cards. A row 400 wide gives
    // a card of 376 and, after the padding, 352 for the text.
    const QRectF card = QRectF(option.rect).adjusted(kOuterX, kOuterY, -kOuterX, -kOuterY);
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    painter->fillPath(
        path, hovered ? pal.color(QPalette::Highlight) : pal.color(QPalette::AlternateBase));

    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont dateF = dateFont(option.font);
    const int dateHeight = QFontMetrics(dateF).height();
    qreal x = inner.left();
    const QColor secondary = pal.color(QPalette::PlaceholderText);
    if (memo.isEvent()) {
        LineIcons::paint(
            *painter, LineIcons::Kind::event,
            QRectF(x, inner.top() + (dateHeight - kIconSize) / 2.0, kIconSize, kIconSize),
            secondary);
        x += kIconSize + 4;
    }
    painter->setFont(dateF);
    painter->setPen(secondary);
    painter->drawText(QRectF(x, inner.top(), inner.right() - x, dateHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      memo.date.date().toString(QStringLiteral("yyyy.MM.dd")));

    // Line breaks become spaces before the matches are looked up, so the span positions refer to
    // exactly the text that is drawn.
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(u'\n', u' ');
    painter->setPen(pal.color(QPalette::Text));
    drawSpans(painter, buildHighlightedText(text, model->query()), textFont(option.font),
              QPointF(inner.left(), inner.top() + dateHeight + kRowGap),
              static_cast<int>(inner.width()), kMaxLines);
    // The view uses one painter for its rows, so the font, pen and render hint set here must not
    // carry over to the next one.
    painter->restore();
}
