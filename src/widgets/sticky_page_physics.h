#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QVariantAnimation>

#include <optional>

class QWidget;

// Page-snapping drag behaviour for a horizontal pager. Every drag movement, by mouse or
// by trackpad scrolling, is scaled by kDragFactor before it moves the pages, so a page
// follows the pointer at 60 % of its speed and a short drag snaps back. The pager
// places its pages after offsetChanged (offset 0 shows page 0, pageWidth page 1, ...).
class StickyPagePhysics : public QObject {
    Q_OBJECT

public:
    static constexpr qreal kDragFactor = 0.6;
    static constexpr int kSnapMs = 300;
    static constexpr int kDragThreshold = 8;
    // Trackpad scrolling counts as one drag until it pauses this long.
    static constexpr int kScrollPauseMs = 150;

    StickyPagePhysics(int pageCount, QObject *parent = nullptr);

    // Reads mouse drags and horizontal scrolling delivered to `surface`.
    void attach(QWidget *surface);
    void setPageWidth(int width);

    qreal offset() const { return m_offset; }
    int page() const { return m_page; }

    // The pointer moved `dx` pixels (positive to the right) during a drag.
    void dragBy(qreal dx);
    // The drag ended: settle on the page nearest to the offset.
    void release();
    void animateToPage(int page, int durationMs = kSnapMs,
                       QEasingCurve curve = QEasingCurve::InOutCubic);

Q_SIGNALS:
    void offsetChanged(qreal offset);
    void pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOffset(qreal offset);

    int m_pageCount;
    int m_pageWidth = 0;
    int m_page = 0;
    qreal m_offset = 0;
    QVariantAnimation m_snap;
    QTimer m_scrollPause;
    std::optional<QPoint> m_pressPos;
    QPoint m_lastPos;
    bool m_dragging = false;
};
