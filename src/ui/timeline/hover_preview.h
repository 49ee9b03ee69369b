#pragma once

#include "core/journal/memo.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

// The hover card of the timeline. One instance serves every target drawn on a host
// widget (blocks, chips and markers are painted, not widgets): the host reports the
// pointer entering and leaving a target, and the card appears after kDelayMs, beside
// or above the target, and follows it while the host moves (the canvas scrolling).
class HoverPreview : public QObject {
    Q_OBJECT

public:
    static constexpr int kDelayMs = 400;
    // Room needed right of the target, in window pixels, for the card to go there.
    static constexpr int kRightRoom = 216;
    static constexpr int kRightGap = 8;
    static constexpr int kAboveGap = 4;

    // The target's rectangle in host coordinates, or nothing once it is gone.
    using TargetRect = std::function<std::optional<QRect>()>;

    explicit HoverPreview(QWidget *host);
    ~HoverPreview() override;

    void enter(const Memo &memo, TargetRect rect);
    void leave();
    // Re-places the card after the host changed its content; removes it when its
    // target is gone.
    void refresh();

    QWidget *card() const { return m_card; }

    // Where the card's top-left goes, in window coordinates: to the right (left-centre
    // at the target's right-centre plus kRightGap) when at least kRightRoom pixels lie
    // between the target's right edge and the window's, else above (bottom-centre at
    // the target's top-centre, kAboveGap up).
    static QPoint cardPosition(const QRect &targetInWindow, const QSize &cardSize, int windowWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCard();
    void removeCard();
    // The target in window coordinates while it is visible on screen.
    std::optional<QRect> visibleTarget() const;

    QWidget *m_host;
    QTimer m_timer;
    std::optional<Memo> m_memo;
    TargetRect m_rect;
    QPointer<QWidget> m_card;
};
