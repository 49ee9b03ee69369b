/*
 * Lays out one day's events and memo clusters as rectangles, paints them, and turns mouse input
 * into hover, tap and drag signals. setContent() stores the input and layoutItems() derives
 * m_items from it; painting, hit testing and hovering all read that list. A y coordinate is a
 * minute of the day, so times become positions without scaling. m_hovered is an index that is good
 * only until the next layout, while m_hoveredKey carries the hovered memo across it.
 */
#include "ui/timeline/timeline_canvas.h"

#include "core/l10n/app_localizations.h"
#include "core/timeline/compute_overlap_layout.h"
#include "core/timeline/memo_summary.h"
#include "ui/common/line_icons.h"
#include "ui/timeline/hover_preview.h"
#include "ui/timeline/timeline_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Vertical travel has to exceed this: 6 pixels still count as a tap, 7 start a drag.
constexpr int kDragThreshold = 6;
constexpr int kNowLead = 46;
constexpr int kNowDot = 10;
constexpr int kPad = 6;
constexpr int kCompactPad = 2;
constexpr int kMarkerIcon = 12;

// 13:45 gives 825, which is directly the y position on the canvas. Seconds are dropped.
int minuteOf(const DateTime &time) {
    const QTime t = time.time();
    return t.hour() * 60 + t.minute();
}

// A key that names an item across rebuilds, so the hover card can find its target.
QString keyOf(const TimelineCanvas::Item &item) {
    // The kind is part of the key so that a block and a marker with the same id stay apart. The
    // item must hold at least one memo.
    return QString::number(static_cast<int>(item.kind)) + u':' + item.memos.first().id;
}

}  // namespace

TimelineCanvas::TimelineCanvas(QWidget *parent) : QWidget(parent), m_hover(new HoverPreview(this)) {
    setObjectName(QStringLiteral("timelineCanvas"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    setFixedHeight(kHeight);
    // Qt no longer clears the background, so paintEvent() has to fill the whole dirty area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_labelFont = font();
    m_labelFont.setPointSizeF(8);
    m_titleFont = font();
    m_titleFont.setPointSizeF(9);
    m_titleFont.setBold(true);
    // Copied after the bold flag is set, so compact titles are bold too.
    m_compactFont = m_titleFont;
    m_compactFont.setPointSizeF(7.5);
    m_smallFont = font();
    m_smallFont.setPointSizeF(8);
}

void TimelineCanvas::setContent(const QList<Memo> &timedEvents, const QList<QList<Memo>> &clusters,
                                std::optional<int> nowMinute) {
    m_layouts.clear();
    for (const Memo &memo : timedEvents) {
        m_layouts.append(EventLayout::fromMemo(memo));
    }
    // Must run before layoutItems(), which divides the width by the columnCount and places blocks
    // by the column of each layout.
    computeOverlapLayout(m_layouts);
    m_clusters = clusters;
    m_nowMinute = nowMinute;
    layoutItems();
    update();
}

// Rebuilds each item for the current width, since column widths and elided texts both depend on
// it. Blocks are appended before markers; paintEvent() and itemAt() rely on that order for what
// lies on top. Indexes into the former list are void afterwards.
void TimelineCanvas::layoutItems() {
    m_items.clear();
    m_items.reserve(m_layouts.size() + m_clusters.size());
    const qreal usable = std::max(0, width() - kContentLeft - kRightMargin);
    const QFontMetrics titleMetrics(m_titleFont);
    const QFontMetrics compactMetrics(m_compactFont);
    const QFontMetrics smallMetrics(m_smallFont);

    for (const EventLayout &layout : m_layouts) {
        Item item;
        item.kind = Item::Kind::block;
        item.memos = {layout.memo};
        item.column = layout.column;
        item.columnCount = layout.columnCount;
        // At a width of 400, 334 pixels are usable. With two columns each gets 167: column 1
        // starts at 54 + 167 = 221 and its block is 165 wide, which leaves a gap of 2.
        const qreal columnWidth = usable / layout.columnCount;
        const int left = static_cast<int>(layout.column * columnWidth) + kContentLeft;
        const int blockWidth = std::max(0, static_cast<int>(columnWidth) - 2);
        const int height =
            std::clamp(layout.endMinute - layout.startMinute, kMinBlockHeight, kHeight);
        // The top is the true start minute, while the height is clamped: a 10-minute event is
        // drawn 20 pixels high, and so is one whose end does not lie after its start.
        item.rect = QRect(left, layout.startMinute, blockWidth, height);
        item.compact = height < kCompactBelow;
        const int pad = item.compact ? kCompactPad : kPad;
        const int textWidth = std::max(0, blockWidth - 2 * pad);
        item.title = (item.compact ? compactMetrics : titleMetrics)
                         .elidedText(MemoSummary::title(layout.memo), Qt::ElideRight, textWidth);
        // A 30-minute block shows its title only, one of 31 minutes also the time. Without an end
        // time the text stops after the dash.
        if (height > kTimeRangeAbove) {
            item.timeText =
                MemoSummary::hourMinute(layout.memo.timestamp) + u'–' +
                (layout.memo.eventEndTime ? MemoSummary::hourMinute(*layout.memo.eventEndTime)
                                          : QString());
        }
        // The location needs more height than the time range does, so a block with a location line
        // has a time line above it.
        if (layout.memo.eventLocation && !layout.memo.eventLocation->isEmpty() &&
            height > kLocationAbove) {
            item.detail = smallMetrics.elidedText(*layout.memo.eventLocation, Qt::ElideRight,
                                                  std::max(0, textWidth - kMarkerIcon - 2));
        }
        m_items.append(std::move(item));
    }

    // The room is capped at 240: a width of 400 gives 240, a width of 200 gives 134.
    const int markerRoom =
        std::max(0, std::min(kMarkerMaxWidth, width() - kContentLeft - kRightMargin));
    // Each cluster must hold at least one memo, as first() needs one. The first memo alone decides
    // position and time text; a list of one becomes a plain marker.
    for (const QList<Memo> &cluster : m_clusters) {
        const Memo &first = cluster.first();
        const int top = minuteOf(first.timestamp) - 6;
        const QString time = MemoSummary::hourMinute(first.timestamp);
        const int timeWidth = smallMetrics.horizontalAdvance(time);
        if (cluster.size() == 1) {
            Item item;
            item.kind = Item::Kind::marker;
            item.memos = cluster;
            item.timeText = time;
            // dot, time, title, clip: pad + 8 + 4 + time + 6 + title [+ 4 + icon] + pad
            const int fixed =
                kPad + 8 + 4 + timeWidth + 6 + kPad + (first.hasMedia() ? 4 + kMarkerIcon : 0);
            const QString title = MemoSummary::markerTitle(first);
            item.title =
                smallMetrics.elidedText(title, Qt::ElideRight, std::max(0, markerRoom - fixed));
            // Measured on the elided title, so a short title gives a short pill and a long one
            // stops at the room available.
            const int w = std::min(markerRoom, fixed + smallMetrics.horizontalAdvance(item.title));
            item.rect = QRect(kContentLeft, top, w, kMarkerHeight);
            m_items.append(std::move(item));
        } else {
            Item item;
            item.kind = Item::Kind::cluster;
            item.memos = cluster;
            item.timeText = time;
            item.detail =
                AppLocalizations::current().timelineClusterCount(static_cast<int>(cluster.size()));
            const int w = kPad + kMarkerIcon + 4 + timeWidth + 4 +
                          smallMetrics.horizontalAdvance(item.detail) + kPad + 4;
            item.rect =
                QRect(kContentLeft, top, std::min(w, std::max(markerRoom, 0)), kMarkerHeight);
            m_items.append(std::move(item));
        }
    }
    // The old index may now point at another item, so the hovered one is looked up again by key.
    // Clusters leave the key empty and lose their highlight until the mouse moves.
    m_hovered.reset();
    if (!m_hoveredKey.isEmpty()) {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (keyOf(m_items[i]) == m_hoveredKey) {
                m_hovered = i;
            }
        }
    }
    // Comes last because the rectangle callback passed in hover() searches m_items, which must be
    // complete by now.
    m_hover->refresh();
}

std::optional<qsizetype> TimelineCanvas::itemAt(const QPoint &point) const {
    // Runs backwards because paintEvent() draws forwards: where a marker covers a block, the
    // marker gets the click.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i].rect.contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

void TimelineCanvas::paintEvent(QPaintEvent *event) {
    const TimelinePalette colors = TimelinePalette::from(palette());
    const QRect dirty = event->rect();
    QPainter painter(this);
    painter.fillRect(dirty, colors.surface);

    painter.setFont(m_labelFont);
    // Takes one hour more on each side of the dirty area, within 0 to 23. A dirty range from y 130
    // to 250 draws the hours 1 to 5.
    const int firstHour = std::max(0, dirty.top() / kHourHeight - 1);
    const int lastHour = std::min(23, dirty.bottom() / kHourHeight + 1);
    for (int hour = firstHour; hour <= lastHour; ++hour) {
        const int top = hour * kHourHeight;
        painter.setPen(colors.secondary);
        painter.drawText(QRect(0, top, kLabelWidth - 4, 12), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
        painter.setPen(QPen(colors.gridLine, 1));
        // Runs through the middle of the label, which is 12 pixels high: for 09:00 the label
        // starts at 540 and the line lies at 546.
        painter.drawLine(kLabelWidth, top + 6, width(), top + 6);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    // Under the items: the line never crosses out a memo's text.
    if (m_nowMinute) {
        // Centres the dot on the minute: at 10:30 it spans 625 to 635 and the line runs at 630.
        // The dot ends at x 46, where the line begins.
        const int y = *m_nowMinute - kNowDot / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.nowLine);
        painter.drawEllipse(QRectF(kNowLead - kNowDot, y, kNowDot, kNowDot));
        painter.setPen(QPen(colors.nowLine, 1.5));
        painter.drawLine(QPointF(kNowLead, y + kNowDot / 2.0), QPointF(width(), y + kNowDot / 2.0));
    }
    for (const Item &item : m_items) {
        if (!item.rect.intersects(dirty)) {
            continue;
        }
        switch (item.kind) {
            case Item::Kind::block:
                paintBlock(painter, item, colors);
                break;
            case Item::Kind::marker:
                paintMarker(painter, item, colors);
                break;
            case Item::Kind::cluster:
                paintCluster(painter, item, colors);
                break;
        }
    }
}

void TimelineCanvas::paintBlock(QPainter &painter, const Item &item,
                                const TimelinePalette &colors) const {
    // Compares addresses, so the painters must be given the element of m_items itself; a copy
    // would never show as hovered.
    const bool hovered = m_hovered && &m_items[*m_hovered] == &item;
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovered ? colors.blockFill.lighter(125) : colors.blockFill);
    painter.drawRoundedRect(item.rect, 4, 4);
    // The clip keeps text that does not fit inside its block. Saving and restoring the painter
    // stops that clip from cutting off the items painted next.
    painter.save();
    painter.setClipRect(item.rect);
    painter.setPen(colors.blockText);
    const int pad = item.compact ? kCompactPad : kPad;
    QRect text = item.rect.adjusted(pad, item.compact ? 0 : pad - 2, -pad, 0);
    painter.setFont(item.compact ? m_compactFont : m_titleFont);
    // A compact block centres its title over the full height; otherwise the title takes one line
    // and the time and location stack below it.
    const int titleHeight = item.compact ? item.rect.height() : painter.fontMetrics().height();
    painter.drawText(QRect(text.x(), text.y(), text.width(), titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, item.title);
    int y = text.y() + titleHeight;
    painter.setFont(m_smallFont);
    const int lineHeight = painter.fontMetrics().height();
    if (!item.timeText.isEmpty()) {
        painter.drawText(QRect(text.x(), y, text.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, item.timeText);
        y += lineHeight;
    }
    if (!item.detail.isEmpty()) {
        LineIcons::paint(
            painter, LineIcons::Kind::pin,
            QRectF(text.x(), y + (lineHeight - kMarkerIcon) / 2.0, kMarkerIcon, kMarkerIcon),
            colors.blockText);
        // The offset of icon plus 2 matches the width taken off when layoutItems() elided the
        // location.
        painter.drawText(
            QRect(text.x() + kMarkerIcon + 2, y, text.width() - kMarkerIcon - 2, lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, item.detail);
    }
    painter.restore();
}

void TimelineCanvas::paintMarker(QPainter &painter, const Item &item,
                                 const TimelinePalette &colors) const {
    const Memo &memo = item.memos.first();
    const bool hovered = m_hovered && &m_items[*m_hovered] == &item;
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovered ? colors.gridLine : colors.markerFill);
    painter.drawRoundedRect(item.rect, kMarkerHeight / 2.0, kMarkerHeight / 2.0);
    const QRect r = item.rect;
    // QRect::center() yields whole pixels: a marker at y 100 with height 24 gives 111, and the
    // half moves the icons to 111.5.
    const qreal cy = r.center().y() + 0.5;
    qreal x = r.x() + kPad;
    painter.setBrush(colors.onSurface);
    // Markdown memos get a diamond, others a dot. Both fit the same 8-pixel slot, so the time
    // starts at the same x.
    if (memo.isMarkdown()) {
        QPainterPath diamond;
        diamond.moveTo(x + 4, cy - 4);
        diamond.lineTo(x + 8, cy);
        diamond.lineTo(x + 4, cy + 4);
        diamond.lineTo(x, cy);
        diamond.closeSubpath();
        painter.drawPath(diamond);
    } else {
        painter.drawEllipse(QPointF(x + 4, cy), 3.5, 3.5);
    }
    x += 12;
    painter.setFont(m_smallFont);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(colors.secondary);
    painter.drawText(QRectF(x, r.y(), metrics.horizontalAdvance(item.timeText) + 1, r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, item.timeText);
    x += metrics.horizontalAdvance(item.timeText) + 6;
    painter.setPen(colors.onSurface);
    const qreal titleWidth = metrics.horizontalAdvance(item.title);
    painter.drawText(QRectF(x, r.y(), titleWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     item.title);
    if (memo.hasMedia()) {
        LineIcons::paint(
            painter, LineIcons::Kind::paperclip,
            QRectF(x + titleWidth + 4, cy - kMarkerIcon / 2.0, kMarkerIcon, kMarkerIcon),
            colors.secondary);
    }
}

void TimelineCanvas::paintCluster(QPainter &painter, const Item &item,
                                  const TimelinePalette &colors) const {
    const bool hovered = m_hovered && &m_items[*m_hovered] == &item;
    painter.setPen(QPen(colors.onSurface, 1));
    painter.setBrush(hovered ? colors.gridLine : colors.surface);
    // Insetting by half a pixel keeps the 1-pixel outline inside the item's rectangle and sharp
    // under antialiasing.
    painter.drawRoundedRect(QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5), kMarkerHeight / 2.0,
                            kMarkerHeight / 2.0);
    const QRect r = item.rect;
    qreal x = r.x() + kPad;
    LineIcons::paint(painter, LineIcons::Kind::layers,
                     QRectF(x, r.center().y() - kMarkerIcon / 2.0 + 0.5, kMarkerIcon, kMarkerIcon),
                     colors.onSurface);
    x += kMarkerIcon + 4;
    painter.setFont(m_smallFont);
    const QString text = item.timeText + u' ' + item.detail;
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(x, r.y(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
}

void TimelineCanvas::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

void TimelineCanvas::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The items hold finished strings, such as the translated cluster count, and widths measured
    // from them, so a repaint alone would show the old text.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) {
        layoutItems();
    }
}

// Single place where the hover state changes, keeping index, key, cursor and preview in step. An
// empty index ends the hover.
void TimelineCanvas::hover(std::optional<qsizetype> index) {
    // Moves within one item stop here, so they neither repaint nor enter the preview again.
    if (index == m_hovered) {
        return;
    }
    m_hovered = index;
    update();
    // Clusters are highlighted and show the hand cursor but get no preview card, so any card of an
    // earlier item is dismissed.
    if (!index || m_items[*index].kind == Item::Kind::cluster) {
        m_hoveredKey.clear();
        m_hover->leave();
        setCursor(index ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    m_hoveredKey = keyOf(m_items[*index]);
    // The callback captures the key rather than the index, because a new layout may renumber the
    // items. It returns nothing once the memo is no longer on the canvas.
    m_hover->enter(m_items[*index].memos.first(),
                   [this, key = m_hoveredKey]() -> std::optional<QRect> {
                       for (const Item &item : m_items) {
                           if (keyOf(item) == key) {
                               return item.rect;
                           }
                       }
                       return std::nullopt;
                   });
}

void TimelineCanvas::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        // Tracked in global coordinates: scrolling moves the canvas under the pointer, which would
        // distort differences taken in local ones.
        m_lastDragY = event->globalPosition().toPoint().y();
        m_dragging = false;
    }
    QWidget::mousePressEvent(event);
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent *event) {
    if (m_pressPos && (event->buttons() & Qt::LeftButton)) {
        const int globalY = event->globalPosition().toPoint().y();
        if (!m_dragging &&
            std::abs(event->position().toPoint().y() - m_pressPos->y()) > kDragThreshold) {
            m_dragging = true;
            hover(std::nullopt);
        }
        if (m_dragging) {
            // Positive when the mouse moves up: from 500 to 490 emits 10. The first signal also
            // covers the distance travelled before the threshold was passed.
            Q_EMIT dragged(m_lastDragY - globalY);
            m_lastDragY = globalY;
            // No hover lookup during a drag, or cards would pop up as items pass under the
            // pointer.
            return;
        }
    }
    hover(itemAt(event->position().toPoint()));
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // Has to be worked out before the two resets below, which erase the press and the drag.
    const bool tap = event->button() == Qt::LeftButton && m_pressPos && !m_dragging;
    m_pressPos.reset();
    m_dragging = false;
    if (!tap) {
        return;
    }
    const std::optional<qsizetype> index = itemAt(event->position().toPoint());
    if (!index) {
        return;
    }
    // Copies: the slots may rebuild the canvas.
    const Item item = m_items[*index];
    // Done before the signals, while m_items still matches m_hovered.
    hover(std::nullopt);
    if (item.kind == Item::Kind::cluster) {
        Q_EMIT clusterTapped(item.memos);
    } else {
        Q_EMIT memoTapped(item.memos.first());
    }
}

void TimelineCanvas::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    hover(std::nullopt);
}
