#pragma once

#include "core/journal/memo.h"
#include "core/timeline/event_layout.h"

#include <QFont>
#include <QList>
#include <QWidget>

#include <optional>

class HoverPreview;
struct TimelinePalette;

// The painted 24-hour canvas of the timeline: one minute is one pixel. Holds the
// laid-out blocks and markers of one rebuild; the view hands it fresh content after
// every read from storage.
class TimelineCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 1440;
    static constexpr int kHourHeight = 60;
    static constexpr int kLabelWidth = 50;
    static constexpr int kContentLeft = 54;  // label column + 4 of gap
    static constexpr int kRightMargin = 12;
    static constexpr int kMinBlockHeight = 20;
    static constexpr int kCompactBelow = 28;  // blocks lower than this are compact
    static constexpr int kTimeRangeAbove = 30;
    static constexpr int kLocationAbove = 44;
    static constexpr int kMarkerHeight = 24;
    static constexpr int kMarkerMaxWidth = 240;

    struct Item {
        enum class Kind { block, marker, cluster };
        Kind kind = Kind::block;
        QRect rect;
        QList<Memo> memos;  // one for blocks and markers, the cluster otherwise
        int column = 0;
        int columnCount = 1;
        bool compact = false;
        QString title;
        QString timeText;
        QString detail;  // a block's location; a cluster's count text
    };

    explicit TimelineCanvas(QWidget *parent = nullptr);

    // Timed events and memo clusters of the day; `nowMinute` only when the day is today.
    void setContent(const QList<Memo> &timedEvents, const QList<QList<Memo>> &clusters,
                    std::optional<int> nowMinute);

    // Items in drawing order: blocks, then markers and cluster markers.
    const QList<Item> &items() const { return m_items; }
    // The topmost item under `point`, as an index into items().
    std::optional<qsizetype> itemAt(const QPoint &point) const;
    std::optional<int> nowMinute() const { return m_nowMinute; }

    QSize sizeHint() const override { return {400, kHeight}; }

Q_SIGNALS:
    void memoTapped(const Memo &memo);
    void clusterTapped(const QList<Memo> &memos);
    // A mouse drag that should scroll the canvas by `dy` pixels.
    void dragged(int dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutItems();
    void paintBlock(QPainter &painter, const Item &item, const TimelinePalette &colors) const;
    void paintMarker(QPainter &painter, const Item &item, const TimelinePalette &colors) const;
    void paintCluster(QPainter &painter, const Item &item, const TimelinePalette &colors) const;
    void hover(std::optional<qsizetype> index);

    QList<EventLayout> m_layouts;
    QList<QList<Memo>> m_clusters;
    std::optional<int> m_nowMinute;
    QList<Item> m_items;

    QFont m_labelFont;
    QFont m_titleFont;
    QFont m_compactFont;
    QFont m_smallFont;

    HoverPreview *m_hover;
    std::optional<qsizetype> m_hovered;
    QString m_hoveredKey;
    std::optional<QPoint> m_pressPos;
    int m_lastDragY = 0;
    bool m_dragging = false;
};
