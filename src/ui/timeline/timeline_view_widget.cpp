/*
 * Shows one day by reading its memos from the journal, splitting them and handing the parts to the
 * all-day strip and the canvas. Changes of day or filter and the minute clock all go through
 * rebuild(), which replaces the content of both. Taps come back as signals and open either the
 * preview or the cluster drawer. Scrolling, whether dragged or animated, acts on the one vertical
 * scroll bar, so each new movement first stops the running animation.
 */
#include "ui/timeline/timeline_view_widget.h"

#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/timeline/group_memos_by_interval.h"
#include "core/timeline/timeline_day.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/timeline/timeline_all_day_strip.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_drawer.h"
#include "ui/timeline/timeline_preview_dialog.h"

#include <QDateTime>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

TimelineViewWidget::TimelineViewWidget(const QDate &day, bool showCalendarEvents,
                                       MemoCommands &commands, SecurityService &security,
                                       PlatformPlugins &platform, QWidget *parent)
    : QWidget(parent),
      m_platform(platform),
      m_journal(commands.journal()),
      m_day(day),
      m_showCalendarEvents(showCalendarEvents),
      m_allDay(new TimelineAllDayStrip(this)),
      m_scroll(new QScrollArea(this)),
      m_canvas(new TimelineCanvas),
      m_drawer(nullptr),
      m_scrollAnimation(nullptr) {
    setObjectName(QStringLiteral("timelineView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_allDay);
    layout->addWidget(m_scroll, 1);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_canvas);
    m_scrollAnimation = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(kScrollMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_drawer = new TimelineDrawer(commands, security, platform, this);

    // The strip and the canvas share one slot, so a preview opened from either replaces the one
    // already open.
    connect(m_canvas, &TimelineCanvas::memoTapped, this, &TimelineViewWidget::showPreview);
    connect(m_allDay, &TimelineAllDayStrip::memoTapped, this, &TimelineViewWidget::showPreview);
    connect(m_canvas, &TimelineCanvas::clusterTapped, this,
            [this](const QList<Memo> &memos) { m_drawer->open(m_day, memos); });
    connect(m_canvas, &TimelineCanvas::dragged, this, [this](int dy) {
        // A running animation would keep writing its own values to the bar and pull the view away
        // from the pointer.
        m_scrollAnimation->stop();
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(bar->value() + dy);
    });
    connect(m_drawer->list(), &MemoListWidget::hashtagActivated, this,
            &TimelineViewWidget::hashtagActivated);
    // Each tick reads the day again, which moves the now line and also picks up memos stored
    // meanwhile.
    m_clock.setInterval(kClockRefreshMs);
    connect(&m_clock, &QTimer::timeout, this, &TimelineViewWidget::rebuild);
    m_clock.start();
    rebuild();
}

void TimelineViewWidget::setDay(const QDate &day) {
    // Setting the same day again neither rebuilds nor scrolls, so the user's position is kept.
    if (day == m_day) {
        return;
    }
    m_day = day;
    rebuild();
    // After the next frame, so that the canvas has its new content and size.
    QTimer::singleShot(0, this, [this] {
        if (m_day == QDate::currentDate()) {
            scrollToNow(true);
        } else {
            scrollToMorning(true);
        }
    });
}

void TimelineViewWidget::setShowCalendarEvents(bool show) {
    if (show == m_showCalendarEvents) {
        return;
    }
    m_showCalendarEvents = show;
    rebuild();
}

void TimelineViewWidget::rebuild() {
    const TimelineDay day =
        TimelineDay::split(m_journal.getMemosForDate(m_day), m_showCalendarEvents);
    const QDateTime now = QDateTime::currentDateTime();
    std::optional<int> nowMinute;
    // Without a minute the canvas gets no current time. 14:30 today gives 870. Once midnight
    // passes, the next tick finds that m_day is no longer today and passes none.
    if (m_day == now.date()) {
        nowMinute = now.time().hour() * 60 + now.time().minute();
    }
    m_allDay->setEvents(day.allDayEvents);
    m_canvas->setContent(day.timedEvents, groupMemosByInterval(day.memos), nowMinute);
}

// Puts the current time kNowViewportShare down the viewport instead of at its top edge: with a
// viewport 600 pixels high, 180 pixels of earlier hours stay above it. Shortly after midnight the
// offset is negative and scrollToOffset() raises it to 0.
void TimelineViewWidget::scrollToNow(bool animated) {
    const QTime now = QTime::currentTime();
    const qreal hours = now.hour() + now.minute() / 60.0;
    const int offset = static_cast<int>(hours * TimelineCanvas::kHourHeight -
                                        kNowViewportShare * m_scroll->viewport()->height());
    scrollToOffset(offset, animated);
}

void TimelineViewWidget::scrollToMorning(bool animated) {
    scrollToOffset(kMorningMinute, animated);
}

void TimelineViewWidget::scrollToOffset(int offset, bool animated) {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The maximum depends on the laid-out canvas, so a call made before layout would be cut to an
    // outdated range. That is why callers in this class wait for a zero timer.
    const int target = std::clamp(offset, 0, bar->maximum());
    m_scrollAnimation->stop();
    if (!animated) {
        bar->setValue(target);
        return;
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void TimelineViewWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shownOnce) {
        return;
    }
    // Later shows, such as returning to this page, keep the scroll position the user left.
    m_shownOnce = true;
    // After the first frame the scroll range is known; jump to the time of day whatever
    // day is shown.
    QTimer::singleShot(0, this, [this] { scrollToNow(false); });
}

void TimelineViewWidget::showPreview(const Memo &memo) {
    // The dialog deletes itself on closing, which clears this QPointer, so a preview the user
    // already dismissed is not touched here.
    if (m_preview) {
        m_preview->close();
    }
    m_preview = new TimelinePreviewDialog(memo, this);
    m_preview->show();
}
