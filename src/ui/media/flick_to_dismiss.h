#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QWidget;

// Closing a viewer by flicking it up, watched over the raw mouse events of a widget and
// its children: a drag starts once the pointer went more than kStartDistance up and
// then follows it both ways; on release, more than kDismissDistance up dismisses,
// anything less springs back. Downward drags never dismiss; while zoomed in the image
// pans instead.
class FlickToDismiss : public QObject {
    Q_OBJECT

public:
    static constexpr qreal kStartDistance = 10;
    static constexpr qreal kDismissDistance = 100;
    static constexpr int kAnimationMs = 200;

    using ZoomedIn = std::function<bool()>;
    explicit FlickToDismiss(QWidget *target, ZoomedIn zoomedIn = {});

    qreal offset() const { return m_offset; }
    bool isDragging() const { return m_dragging; }
    bool isDismissing() const { return m_dismissing; }
    // The black background's opacity at `offset`.
    static qreal backgroundOpacity(qreal offset);

Q_SIGNALS:
    void offsetChanged(qreal offset);
    // The spring-back animation ended at rest.
    void settled();
    // The content has left the window: close the viewer.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOffset(qreal offset);
    void animateTo(qreal end, QEasingCurve curve);

    QPointer<QWidget> m_target;
    ZoomedIn m_zoomedIn;
    QVariantAnimation m_animation;
    qreal m_offset = 0;
    qreal m_startY = 0;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_dismissing = false;
};
