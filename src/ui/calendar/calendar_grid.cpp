/*
 * Paints a week strip or a month page of days and turns mouse, wheel and keys into requests.
 * setPage() fills m_days, seven per row from Sunday, and slotRect() maps an index in that list to
 * a rectangle; painting, hit-testing and the highlight all rely on this pair. Input does not
 * change the page or the selection directly: it emits dayPicked() or pageRequested(), and the new
 * state comes in through setPage(). The selection highlight is a separate layer with its own
 * animated rectangle and opacity, so it can slide between cells.
 */
#include "ui/calendar/calendar_grid.h"

#include "core/l10n/app_localizations.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kWheelStep = 120;  // one notch of a mouse wheel
constexpr qreal kWeekRadius = 20;
constexpr qreal kMonthRadius = 40;

// Qt numbers Monday 1 to Sunday 7, so the remainder by 7 is the distance back to Sunday: 3 for a
// Wednesday, 0 for a Sunday, which stays where it is.
QDate sundayOnOrBefore(QDate day) {
    return day.addDays(-(day.dayOfWeek() % 7));
}

// Shared by the day numbers and paintMark(), which measures this font to put its dot below the
// digits.
QFont dayFont(const QFont &base) {
    QFont f = base;
    f.setPointSizeF(12);  // 16 logical pixels
    f.setBold(true);
    return f;
}

}  // namespace

// `first` and `last` are both part of the range; days outside it are neither drawn nor picked.
// Each animation writes one value, opacity or rectangle, and asks for a repaint.
CalendarGrid::CalendarGrid(QDate first, QDate last, QWidget *parent)
    : QWidget(parent), m_first(first), m_last(last) {
    setObjectName(QStringLiteral("calendarGrid"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    m_fade.setDuration(kHighlightFadeMs);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
    m_move.setDuration(kHighlightMoveMs);
    m_move.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlightRect = v.toRectF();
        update();
    });
}

// Replaces the page with whole weeks. A month is padded to full rows: March 2026 runs from Sunday
// 1 March to Saturday 4 April, 35 days in 5 rows, while February 2026 fits exactly into 4. The
// highlight rectangle is not moved here; placeHighlight() does that from the values set here, so
// it has to be called afterwards.
void CalendarGrid::setPage(bool monthFormat, QDate focusedDay, QDate selectedDate,
                           bool highlighted) {
    // Read before m_days is cleared, to compare with the new page below.
    const int rowsBefore = rowCount();
    m_month = monthFormat;
    m_focused = focusedDay;
    m_selected = selectedDate;
    m_highlighted = highlighted;
    m_days.clear();
    QDate start;
    QDate end;
    if (monthFormat) {
        const QDate firstOfMonth(focusedDay.year(), focusedDay.month(), 1);
        start = sundayOnOrBefore(firstOfMonth);
        end = sundayOnOrBefore(firstOfMonth.addMonths(1).addDays(-1)).addDays(6);
    } else {
        start = sundayOnOrBefore(focusedDay);
        end = start.addDays(6);
    }
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        m_days.append(d);
    }
    // The height depends on the number of rows alone, so paging between months of equal length in
    // rows causes no new layout.
    if (rowCount() != rowsBefore) {
        updateGeometry();
        setFixedHeight(sizeHint().height());
    }
    update();
}

void CalendarGrid::setMarkedDays(const QSet<QDate> &days) {
    if (days != m_marked) {
        m_marked = days;
        update();
    }
}

void CalendarGrid::paintMark(QPainter &painter, const QRectF &cell, const QColor &colour) const {
    const QFontMetricsF metrics(dayFont(font()));
    // Puts the dot under the digits, measured from the middle of the cell. In a low cell the limit
    // below keeps it inside the bottom edge.
    const qreal y = cell.center().y() + metrics.ascent() / 2 + kMarkGap + kMarkSize / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(cell.center().x(), std::min(y, cell.bottom() - kMarkSize)),
                        kMarkSize / 2, kMarkSize / 2);
    painter.restore();
}

QSize CalendarGrid::sizeHint() const {
    // Counts at least one row, so the grid has a sensible height before the first setPage().
    return {7 * 44, kWeekdayRowHeight + std::max(1, rowCount()) * kCellHeight};
}

QSize CalendarGrid::minimumSizeHint() const {
    return {7 * 32, sizeHint().height()};
}

// Index 9, for example, is row 1, column 2. Columns share the width evenly, so the result changes
// with each resize.
QRectF CalendarGrid::slotRect(qsizetype index) const {
    const qreal columnWidth = width() / 7.0;
    const int row = static_cast<int>(index / 7);
    const int column = static_cast<int>(index % 7);
    const QRectF slot(column * columnWidth, kWeekdayRowHeight + row * kCellHeight, columnWidth,
                      kCellHeight);
    // The week strip's tabs reach down to the divider below.
    return slot.adjusted(kCellMargin, kCellMargin, -kCellMargin, m_month ? -kCellMargin : 0);
}

// Returns nullopt for a day that is not on the current page.
std::optional<QRectF> CalendarGrid::cellRect(QDate day) const {
    const qsizetype index = m_days.indexOf(day);
    if (index < 0) {
        return std::nullopt;
    }
    return slotRect(index);
}

qreal CalendarGrid::cornerRadius(const QRectF &cell) const {
    const qreal wanted = m_month ? kMonthRadius : kWeekRadius;
    // In a month cell all four corners are round, so the radius may take half the height; a tab
    // rounds just the top and may use all of it. A cell 30 wide and at least as high gets 15 in
    // both formats.
    return std::min({wanted, cell.width() / 2, m_month ? cell.height() / 2 : cell.height()});
}

void CalendarGrid::paintCell(QPainter &painter, const QRectF &cell, bool fill,
                             const QColor &fillColor) const {
    if (!fill) {
        return;
    }
    const qreal r = cornerRadius(cell);
    QPainterPath path;
    if (m_month) {
        path.addRoundedRect(cell, r, r);
    } else {
        // A tab: rounded top corners, square bottom ones.
        path.moveTo(cell.bottomLeft());
        path.lineTo(cell.left(), cell.top() + r);
        // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs
        // from the left edge up to the top.
        path.arcTo(QRectF(cell.left(), cell.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(cell.right() - r, cell.top());
        path.arcTo(QRectF(cell.right() - 2 * r, cell.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(cell.bottomRight());
        path.closeSubpath();
    }
    painter.fillPath(path, fillColor);
}

// Moves the highlight to the selected day's cell. With the highlight off or the day not on the
// page, the rectangle stays as it is.
void CalendarGrid::placeHighlight(bool animate) {
    const std::optional<QRectF> cell = m_highlighted ? cellRect(m_selected) : std::nullopt;
    if (!cell) {
        return;
    }
    m_move.stop();
    // An empty rectangle means the highlight has not been placed yet, so there is no point to
    // slide from and it jumps.
    if (!animate || m_highlightRect.isEmpty()) {
        m_highlightRect = *cell;
        update();
        return;
    }
    m_move.setStartValue(m_highlightRect);
    m_move.setEndValue(*cell);
    m_move.start();
}

void CalendarGrid::fadeHighlight(qreal opacity) {
    m_targetOpacity = opacity;
    m_fade.stop();
    // Starts from the opacity reached so far, so reversing a fade halfway does not flicker.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(opacity);
    m_fade.start();
}

void CalendarGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The slots have changed size, so a running slide would head for an outdated rectangle; the
    // highlight is set directly instead.
    placeHighlight(false);
}

// Draws in layers: weekday names, days with their marks, the highlight over them, and the focus
// ring last.
void CalendarGrid::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor surface = pal.color(QPalette::Window);
    const QColor onSurface = pal.color(QPalette::WindowText);
    const QColor muted = pal.color(QPalette::PlaceholderText);
    const qreal columnWidth = width() / 7.0;

    QFont weekdayFont = font();
    weekdayFont.setPointSizeF(8.5);
    painter.setFont(weekdayFont);
    painter.setPen(muted);
    const QLocale locale(AppLocalizations::current().languageCode());
    for (int column = 0; column < 7; ++column) {
        const int dayOfWeek = column == 0 ? 7 : column;  // Sunday first
        painter.drawText(QRectF(column * columnWidth, 0, columnWidth, kWeekdayRowHeight),
                         Qt::AlignCenter, locale.dayName(dayOfWeek, QLocale::ShortFormat));
    }

    painter.setFont(dayFont(font()));
    const QDate today = QDate::currentDate();
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const QDate day = m_days[i];
        // Days beyond the range leave their slot blank, so the other days keep their columns.
        if (day < m_first || day > m_last) {
            continue;
        }
        const QRectF cell = slotRect(i);
        // Today gets a filled cell unless it is selected.
        paintCell(painter, cell, day == today && day != m_selected, pal.color(QPalette::Highlight));
        if (day == m_selected && m_highlighted) {
            continue;  // the highlight draws its number
        }
        const bool outside = m_month && day.month() != m_focused.month();
        painter.setPen(outside ? muted : onSurface);
        painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
        if (m_marked.contains(day)) {
            paintMark(painter, cell, outside ? muted : onSurface);
        }
    }

    // The number and mark are drawn at the moving rectangle, so they travel with the highlight
    // during a slide.
    if (m_highlighted && !m_highlightRect.isEmpty() && m_opacity > 0) {
        painter.setOpacity(m_opacity);
        paintCell(painter, m_highlightRect, true, onSurface);
        painter.setPen(surface);
        painter.drawText(m_highlightRect, Qt::AlignCenter, QString::number(m_selected.day()));
        if (m_marked.contains(m_selected)) {
            paintMark(painter, m_highlightRect, surface);
        }
        // Restores full opacity, or the focus ring would fade along with the highlight.
        painter.setOpacity(1);
    }
    if (hasFocus()) {
        // The ring goes round the selected day when it is on the page, else the grid.
        QStyleOptionFocusRect ring;
        ring.initFrom(this);
        const std::optional<QRectF> selected = cellRect(m_selected);
        // The ring sits 2 pixels outside the cell and is clipped to the widget, so it stays
        // visible at the edges.
        ring.rect = (selected ? selected->toAlignedRect() : rect()).adjusted(-2, -2, 2, 2) & rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &ring, &painter, this);
    }
}

// Left and right step a day, up and down a week. The target may lie on another page; beyond the
// range the key does nothing.
void CalendarGrid::keyPressEvent(QKeyEvent *event) {
    int days = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            days = -1;
            break;
        case Qt::Key_Right:
            days = 1;
            break;
        case Qt::Key_Up:
            days = -7;
            break;
        case Qt::Key_Down:
            days = 7;
            break;
        case Qt::Key_PageUp:
            Q_EMIT pageRequested(-1);
            return;
        case Qt::Key_PageDown:
            Q_EMIT pageRequested(1);
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    const QDate target = m_selected.addDays(days);
    if (target >= m_first && target <= m_last) {
        Q_EMIT dayPicked(target);
    }
}

// paintEvent() draws the focus ring, so gaining or losing focus needs a repaint.
void CalendarGrid::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void CalendarGrid::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

void CalendarGrid::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
    }
}

void CalendarGrid::mouseReleaseEvent(QMouseEvent *event) {
    // A release counts only after a left press on the grid; the stored position is used once.
    if (event->button() != Qt::LeftButton || !m_pressPos) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPoint moved = pos - *m_pressPos;
    m_pressPos.reset();
    // A swipe must be long enough and more horizontal than vertical. Dragging left asks for the
    // next page, dragging right for the previous one.
    if (std::abs(moved.x()) >= kSwipeDistance && std::abs(moved.x()) > std::abs(moved.y())) {
        Q_EMIT pageRequested(moved.x() < 0 ? 1 : -1);
        return;
    }
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const QDate day = m_days[i];
        // The margins between cells belong to no day, so a click there picks nothing.
        if (day >= m_first && day <= m_last && slotRect(i).contains(pos)) {
            Q_EMIT dayPicked(day);
            return;
        }
    }
}

// Collects small steps, as touchpads send them, until they make a notch. Three events of 50 add up
// to 150: one request for the previous page, with 30 carried over. A single delta of 240 asks
// twice.
void CalendarGrid::wheelEvent(QWheelEvent *event) {
    const QPoint delta = event->angleDelta();
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    m_wheelAccumulated += amount;
    while (std::abs(m_wheelAccumulated) >= kWheelStep) {
        const int direction = m_wheelAccumulated > 0 ? -1 : 1;
        m_wheelAccumulated += direction * kWheelStep;
        Q_EMIT pageRequested(direction);
    }
    event->accept();
}
