#pragma once

#include "core/journal/memo.h"
#include "ui/timeline/timeline_preview_dialog.h"

#include <QDate>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class HiveService;
class MemoCommands;
class PlatformPlugins;
class QPropertyAnimation;
class QScrollArea;
class SecurityService;
class TimelineAllDayStrip;
class TimelineCanvas;
class TimelineDrawer;

// One day as a 24-hour timeline: the all-day strip, the scrolling canvas of event
// blocks and memo markers, the now line, the preview dialog, hover cards and the
// drawer that lists a cluster. Keeps no copy of the memos: every rebuild reads the day
// from HiveService.
class TimelineViewWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kClockRefreshMs = 60 * 1000;
    static constexpr int kScrollMs = 400;
    static constexpr int kMorningMinute = 8 * 60;
    static constexpr qreal kNowViewportShare = 0.3;

    // The drawer's cards change memos through `commands` and reveal secured content
    // through `security`, which the application owns.
    TimelineViewWidget(const QDate &day, bool showCalendarEvents, MemoCommands &commands,
                       SecurityService &security, PlatformPlugins &platform,
                       QWidget *parent = nullptr);

    QDate day() const { return m_day; }
    // A new day scrolls, after the next frame, to now when it is today, else to 08:00.
    void setDay(const QDate &day);
    bool showCalendarEvents() const { return m_showCalendarEvents; }
    void setShowCalendarEvents(bool show);

    // Reads the day from storage again (after a memo was added or a sync completed).
    void rebuild();

    void scrollToNow(bool animated);
    void scrollToMorning(bool animated);

    TimelineCanvas *canvas() const { return m_canvas; }
    TimelineAllDayStrip *allDayStrip() const { return m_allDay; }
    TimelineDrawer *drawer() const { return m_drawer; }
    QScrollArea *scrollArea() const { return m_scroll; }
    TimelinePreviewDialog *previewDialog() const { return m_preview; }

Q_SIGNALS:
    // A hashtag tapped in a card of the cluster drawer; the host opens search with it.
    void hashtagActivated(const QString &tag);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPreview(const Memo &memo);
    void scrollToOffset(int offset, bool animated);

    PlatformPlugins &m_platform;

    HiveService &m_journal;
    QDate m_day;
    bool m_showCalendarEvents;
    bool m_shownOnce = false;
    QTimer m_clock;
    TimelineAllDayStrip *m_allDay;
    QScrollArea *m_scroll;
    TimelineCanvas *m_canvas;
    TimelineDrawer *m_drawer;
    QPropertyAnimation *m_scrollAnimation;
    QPointer<TimelinePreviewDialog> m_preview;
};
