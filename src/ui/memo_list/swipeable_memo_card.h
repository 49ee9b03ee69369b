#pragma once

#include "core/journal/memo.h"

#include <QPoint>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class MemoCardContent;
class MemoCommands;
class PlatformPlugins;
class QToolButton;
class SecurityService;

// The frame of one memo in the day list: swipe right to quote, swipe left to reveal
// the delete button (mouse drag or trackpad), right-click for Edit, Quote and Delete,
// and a background that follows the list's blink while highlighted.
class SwipeableMemoCard : public QWidget {
    Q_OBJECT

public:
    static constexpr double kMinOffset = -60;
    static constexpr double kMaxOffset = 80;
    static constexpr double kQuoteThreshold = 40;   // beyond this, a release quotes
    static constexpr double kCloseThreshold = -30;  // at or above this, a release closes
    static constexpr int kDeleteWidth = 60;
    static constexpr int kBottomSpacing = 8;
    static constexpr int kCornerRadius = 8;

    SwipeableMemoCard(const Memo &memo, bool inDrawer, MemoCommands &commands,
                      SecurityService &security, PlatformPlugins &platform,
                      QWidget *parent = nullptr);

    const Memo &memo() const;
    MemoCardContent *content() const { return m_content; }
    void setMemo(const Memo &memo);
    // Whether the menu offers Edit: only when the host can edit and the memo is no event.
    void setEditable(bool editable) { m_editable = editable; }
    void setSwipeOpen(bool open);
    void setCloseGeneration(int generation);
    void setBlinkColor(const std::optional<QColor> &color);
    double offset() const { return m_offset; }
    // False in the timeline drawer, where cards stay put.
    bool swipes() const { return !m_inDrawer; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void quoteRequested(const Memo &memo);
    void editRequested(const Memo &memo);
    void deleteRequested(const Memo &memo);
    void swipeOpened(const QString &memoId);
    void swipeClosed(const QString &memoId);
    // A press and release without a swipe, anywhere on the card.
    void tapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void styleDeleteButton();
    void watch(QObject *object);
    void dragTo(double offset);
    void endDrag();
    void animateTo(double offset);
    void placeChildren();

    PlatformPlugins &m_platform;

    bool m_inDrawer;
    bool m_editable = true;
    bool m_swipeOpen = false;
    int m_closeGeneration = 0;
    double m_offset = 0;       // where the gesture has put the card
    double m_shownOffset = 0;  // where the content box is drawn, trailing m_offset
    QWidget *m_background;
    QToolButton *m_deleteButton;
    QWidget *m_box;
    MemoCardContent *m_content;
    QVariantAnimation m_slide;

    // heightForWidth of the last width asked; -1 when unknown.
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;

    // Mouse gesture.
    bool m_tracking = false;
    bool m_tapPending = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    double m_dragStartOffset = 0;
    // Trackpad gesture: ends with the scroll phase, or after a pause.
    bool m_wheelActive = false;
    QTimer m_wheelEnd;
};
