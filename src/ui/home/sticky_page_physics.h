#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <utility>

class QMouseEvent;
class QWheelEvent;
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

    // Whether a gesture that starts on `target` is the target's own (see attach).
    using GestureClaim = std::function<bool(const QWidget *target)>;

    StickyPagePhysics(int pageCount, QObject *parent = nullptr);

    // Reads mouse drags that start anywhere inside `surface` (children added later
    // included), except on a widget that `claim` names, and horizontal scrolling that
    // reaches `surface` because no child used it.
    void attach(QWidget *surface, GestureClaim claim = {});
    void setPageWidth(int width);

    qreal offset() const { return m_offset; }
    int page() const { return m_page; }
    bool isSettling() const { return m_snap.state() == QAbstractAnimation::Running; }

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
    void watch(QObject *object);
    bool mouseEvent(QObject *watched, QMouseEvent *event);
    bool wheelEvent(QWheelEvent *event);
    void setOffset(qreal offset);

    int m_pageCount;
    int m_pageWidth = 0;
    int m_page = 0;
    qreal m_offset = 0;
    QWidget *m_surface = nullptr;
    GestureClaim m_claim;
    QVariantAnimation m_snap;
    QTimer m_scrollPause;
    // Mouse gesture. A press reaches the filter once per widget it propagates through;
    // the first (innermost) one decides whether the gesture is the pager's. The later
    // ones carry the same position and time stamp.
    std::optional<std::pair<QPoint, quint64>> m_press;
    std::optional<QPoint> m_pressPos;  // set while the gesture may still become a drag
    QPoint m_lastPos;
    bool m_dragging = false;
    bool m_scrolling = false;
};
