/*
 * Paints a day's all-day events as a row of wrapping chips and reports clicks on them. setEvents()
 * and resizeEvent() compute the chip rectangles, which painting and hit-testing then share, with
 * chip i belonging to event i. The widget fixes its own height to fit the rows and hides itself
 * when there are no events. Mouse moves drive both the highlight and the hover card.
 */
#include "ui/timeline/timeline_all_day_strip.h"

#include "core/l10n/app_localizations.h"
#include "core/timeline/memo_summary.h"
#include "ui/timeline/hover_preview.h"
#include "ui/timeline/timeline_palette.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kPad = 6;
constexpr int kLabelWidth = 54;
constexpr int kChipHeight = 22;
constexpr int kChipGap = 4;
constexpr int kChipMaxWidth = 220;
// Integer advances round; a little room keeps a title that fits from being elided.
constexpr int kChipSlack = 2;

}  // namespace

TimelineAllDayStrip::TimelineAllDayStrip(QWidget *parent)
    : QWidget(parent), m_hover(new HoverPreview(this)) {
    setObjectName(QStringLiteral("allDayStrip"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Layout and painting both use this font; with different ones the measured widths would no longer
// fit the titles drawn.
QFont TimelineAllDayStrip::chipFont() const {
    QFont f = font();
    f.setPointSizeF(8.5);
    return f;
}

void TimelineAllDayStrip::setEvents(const QList<Memo> &events) {
    m_events = events;
    m_hovered.reset();
    m_hover->leave();
    m_chips = layoutChips(width());
    setFixedHeight(heightForWidth(width()));
    setVisible(!events.isEmpty());
    update();
}

// At width 400 the right limit is 394. Chips 150, 150 and 100 wide start at x 54 and 208, and the
// third would span 362 to 462, so it wraps to x 54, y 32. The first chip of a row never wraps,
// since that would only leave an empty row. heightForWidth() then gives 32 + 22 + 6 = 60.
QList<QRect> TimelineAllDayStrip::layoutChips(int width) const {
    QList<QRect> chips;
    const QFontMetrics metrics(chipFont());
    const int right = width - kPad;
    int x = kLabelWidth;
    int y = kPad;
    for (const Memo &memo : m_events) {
        const int w =
            std::min({kChipMaxWidth,
                      metrics.horizontalAdvance(MemoSummary::title(memo)) + 2 * kPad + kChipSlack,
                      std::max(0, right - kLabelWidth)});
        if (x > kLabelWidth && x + w > right) {
            x = kLabelWidth;
            y += kChipHeight + kChipGap;
        }
        chips.append(QRect(x, y, w, kChipHeight));
        x += w + kChipGap;
    }
    return chips;
}

int TimelineAllDayStrip::heightForWidth(int width) const {
    const QList<QRect> chips = layoutChips(width);
    return chips.isEmpty() ? 0 : chips.last().bottom() + 1 + kPad;
}

QSize TimelineAllDayStrip::sizeHint() const {
    return {400, heightForWidth(std::max(width(), 200))};
}

void TimelineAllDayStrip::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The last chip's bottom decides the height. Setting the height causes another resize event,
    // but there the width and so the bottom are unchanged, which ends the recursion.
    const int before = m_chips.isEmpty() ? 0 : m_chips.last().bottom();
    m_chips = layoutChips(width());
    if ((m_chips.isEmpty() ? 0 : m_chips.last().bottom()) != before) {
        setFixedHeight(heightForWidth(width()));
    }
    m_hover->refresh();
}

void TimelineAllDayStrip::paintEvent(QPaintEvent *) {
    const TimelinePalette colors = TimelinePalette::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.surface);
    QFont label = font();
    label.setPointSizeF(8);
    painter.setFont(label);
    painter.setPen(colors.secondary);
    painter.drawText(QRect(0, kPad, kLabelWidth - 4, kChipHeight),
                     Qt::AlignRight | Qt::AlignVCenter,
                     AppLocalizations::current().timelineAllDay());
    painter.setFont(chipFont());
    for (qsizetype i = 0; i < m_chips.size() && i < m_events.size(); ++i) {
        const QRect chip = m_chips[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_hovered == i ? colors.blockFill.lighter(125) : colors.blockFill);
        painter.drawRoundedRect(chip, 4, 4);
        painter.setPen(colors.blockText);
        const QRect text = chip.adjusted(kPad, 0, -kPad, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(MemoSummary::title(m_events[i]),
                                                          Qt::ElideRight, text.width()));
    }
}

std::optional<qsizetype> TimelineAllDayStrip::chipAt(const QPoint &point) const {
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        if (m_chips[i].contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

void TimelineAllDayStrip::mouseMoveEvent(QMouseEvent *event) {
    const std::optional<qsizetype> index = chipAt(event->position().toPoint());
    if (index == m_hovered) {
        return;
    }
    m_hovered = index;
    update();
    setCursor(index ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!index) {
        m_hover->leave();
        return;
    }
    // The callback looks the chip up by id on each call instead of keeping its rectangle, so that
    // refresh() finds the new place after a resize has laid the chips out again.
    const QString id = m_events[*index].id;
    m_hover->enter(m_events[*index], [this, id]() -> std::optional<QRect> {
        for (qsizetype i = 0; i < m_events.size() && i < m_chips.size(); ++i) {
            if (m_events[i].id == id) {
                return m_chips[i];
            }
        }
        return std::nullopt;
    });
}

void TimelineAllDayStrip::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const std::optional<qsizetype> index = chipAt(event->position().toPoint())) {
        // A copy, because a slot connected to memoTapped may call setEvents() and replace the list
        // while the signal is still being delivered.
        const Memo memo = m_events[*index];
        m_hover->leave();
        Q_EMIT memoTapped(memo);
    }
}

void TimelineAllDayStrip::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    // Only the highlight is cleared here; the hover card goes through the event filter that
    // HoverPreview has on this widget.
    m_hovered.reset();
    update();
}
