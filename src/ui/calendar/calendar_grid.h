#pragma once

#include <QDate>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// The painted day grid of the calendar: a row of weekday names and one page of weeks
// (Sunday first), either the focused day's week or the weeks of its month. Draws
// today's tint and the selection highlight, and reports picks, swipes and wheel turns.
// Days outside [first, last] are neither drawn nor pickable.
class CalendarGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWeekdayRowHeight = 22;
    static constexpr int kCellHeight = 44;  // with its margins
    static constexpr int kCellMargin = 4;
    static constexpr int kHighlightFadeMs = 400;
    static constexpr int kHighlightMoveMs = 250;
    static constexpr int kSwipeDistance = 40;
    static constexpr qreal kMarkSize = 4;
    static constexpr qreal kMarkGap = 3;

    CalendarGrid(QDate first, QDate last, QWidget *parent = nullptr);

    // `highlighted`: whether the selected day is drawn by the highlight (it lies in the
    // focused month); otherwise its number is drawn like any other day's.
    void setPage(bool monthFormat, QDate focusedDay, QDate selectedDate, bool highlighted);

    QList<QDate> days() const { return m_days; }
    // Days drawn with a small dot under their number: the days that have memos.
    void setMarkedDays(const QSet<QDate> &days);
    const QSet<QDate> &markedDays() const { return m_marked; }
    // The cell of `day` with its margins removed, when `day` is on the page.
    std::optional<QRectF> cellRect(QDate day) const;

    // Moves the highlight to the selected day's cell, sliding when `animate`.
    void placeHighlight(bool animate);
    // Fades the highlight to `opacity` over kHighlightFadeMs.
    void fadeHighlight(qreal opacity);
    qreal highlightOpacity() const { return m_opacity; }
    qreal highlightTargetOpacity() const { return m_targetOpacity; }
    QRectF highlightRect() const { return m_highlightRect; }
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void dayPicked(QDate day);
    // One page forwards (+1) or backwards (-1).
    void pageRequested(int delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Arrows move the selection a day or a week, Page Up/Down turn the page.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int rowCount() const { return static_cast<int>(m_days.size() / 7); }
    QRectF slotRect(qsizetype index) const;  // the cell of m_days[index], margins removed
    qreal cornerRadius(const QRectF &cell) const;
    void paintMark(QPainter &painter, const QRectF &cell, const QColor &colour) const;
    void paintCell(QPainter &painter, const QRectF &cell, bool fill, const QColor &fillColor) const;

    QDate m_first;
    QDate m_last;
    bool m_month = false;
    QDate m_focused;
    QDate m_selected;
    QSet<QDate> m_marked;
    bool m_highlighted = false;
    QList<QDate> m_days;

    QRectF m_highlightRect;
    qreal m_opacity = 1;
    qreal m_targetOpacity = 1;
    QVariantAnimation m_fade;
    QVariantAnimation m_move;

    std::optional<QPoint> m_pressPos;
    int m_wheelAccumulated = 0;
};
