#pragma once

#include "core/journal/memo.h"

#include <QList>
#include <QWidget>

#include <optional>

class HoverPreview;

// The band above the timeline canvas with the label "All day" and one chip per all-day
// event; chips wrap to further rows when they do not fit.
class TimelineAllDayStrip : public QWidget {
    Q_OBJECT

public:
    explicit TimelineAllDayStrip(QWidget *parent = nullptr);

    void setEvents(const QList<Memo> &events);
    // Chip rectangles in the order of the events.
    const QList<QRect> &chipRects() const { return m_chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void memoTapped(const Memo &memo);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<QRect> layoutChips(int width) const;
    std::optional<qsizetype> chipAt(const QPoint &point) const;
    QFont chipFont() const;

    QList<Memo> m_events;
    QList<QRect> m_chips;
    HoverPreview *m_hover;
    std::optional<qsizetype> m_hovered;
};
