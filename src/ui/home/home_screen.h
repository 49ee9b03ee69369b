#pragma once

#include "core/common/date_time.h"
#include "core/journal/memo.h"
#include "ui/common/space_tier.h"
#include "ui/media/side_panel_content.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppSettings;
class GoogleCalendarService;
class HorizontalPager;
class LinkPreviewService;
class MediaServices;
class MemoCommands;
class MemoComposer;
class MemoListWidget;
class PlatformPlugins;
class QToolButton;
class QVBoxLayout;
class SecurityService;
class SidePanelWidget;
class SyncService;
class TailscaleAuthService;
class TailscaleService;

// The main page of the window: the selected day with its calendar, the memo list and
// the timeline on a two-page pager, the composer below, and in wide windows a side
// panel for one medium or document. Views read storage on every refresh; the screen
// keeps only what the user is doing (day, quote, edit, highlight, side panel).
class HomeScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHighlightMs = 1400;
    static constexpr int kTitleBarGap = 24;
    static constexpr int kMaxColumnWidth = 600;
    static constexpr int kCenteredFromWidth = 700;
    static constexpr int kSidePanelFromWidth = 1000;
    static constexpr int kMinRegionWidth = 350;
    static constexpr int kMinComposerHeight = 72;
    static constexpr double kMaxComposerShare = 0.45;
    static constexpr double kRegionShare = 0.4;

    // Memos are deleted and restored through `commands`, and the day's cards reveal
    // secured content through `security`; the calendar-events switch starts from, and
    // downloads are named by, `settings`; peers sync through `sync` on `tailnet`, whose
    // devices `registry` lists. The application owns them all.
    HomeScreen(MemoCommands &commands, AppSettings &settings, SecurityService &security,
               TailscaleService &tailnet, TailscaleAuthService &registry, SyncService &sync,
               PlatformPlugins &platform, QWidget *parent = nullptr);
    ~HomeScreen() override;

    // Slots for the parts that arrive separately. Each takes ownership of the widget.
    void setComposer(MemoComposer *composer);
    // The calendar that event memos deleted from the list are deleted from.
    void setCalendar(GoogleCalendarService *calendar);
    // For the link cards of the day's memos; owned by the application.
    void setLinkPreviews(LinkPreviewService *previews);
    void setCalendarWidget(QWidget *calendar);
    void setPageIndicatorWidget(QWidget *indicator);
    void setTimelineWidget(QWidget *timeline);

    DateTime selectedDay() const { return m_selectedDay; }
    std::optional<QString> highlightedMemoId() const { return m_highlightedId; }
    std::optional<QuotedMemoInfo> quotedMemo() const { return m_quotedMemo; }
    std::optional<Memo> editingMemo() const { return m_editingMemo; }
    const SidePanelContent *sidePanelContent() const { return m_sidePanelContent.get(); }
    bool showCalendarEvents() const { return m_showCalendarEvents; }
    int currentPage() const { return m_currentPage; }
    SpaceTier spaceTier() const;
    MemoListWidget *memoList() const { return m_memoList; }

    // The quote line for `memo`: its text with "***" for secured segments, or the kind
    // of its first medium when it has no text.
    static QString quotePreview(const Memo &memo);

public Q_SLOTS:
    // Re-reads storage into the day views. Hook for the sync completion counter and
    // for the tailnet becoming connected.
    void refresh();
    void selectDate(const QDate &day);
    // Moves to `date` and highlights the memo there (quote navigation, search results).
    void navigateToMemo(const DateTime &date, const QString &memoId);
    // Slides the pager to `page`.
    void setCurrentPage(int page);
    // Shows or hides calendar events in the day views; the page tabs' box, which
    // calls this, has already stored the choice.
    void setShowCalendarEvents(bool show);
    // The refresh command (Ctrl/Command+R, the calendar's refresh button): registers
    // peers and syncs first while the tailnet is connected, then re-reads storage.
    void onRefreshSync();
    void showInSidePanel(const SidePanelContent &content);
    void closeSidePanel();

    // Shows `content` in its viewer over the whole window.
    void openFullWindow(const SidePanelContent &content);
    // The media services of this screen's cards, lent to the timeline's drawer too.
    MediaServices *mediaServices() const { return m_media.get(); }

Q_SIGNALS:
    void selectedDayChanged(const QDate &day);
    void currentPageChanged(int page);
    void showCalendarEventsChanged(bool show);
    // After every refresh, for the calendar and timeline to re-read storage.
    void refreshed();
    // The window's height moved the screen into another space tier.
    void spaceTierChanged(SpaceTier tier);
    // A hashtag on a card was clicked; search opens with it.
    void hashtagActivated(const QString &tag);
    // Search is to open with `query`.
    void searchRequested(const QString &query);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goToToday();
    void onMemoAdded(const QString &memoId);
    void onQuoteMemo(const Memo &memo);
    void onEditMemo(const Memo &memo);
    void editMarkdownMemo(const Memo &memo);
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onPageChanged(int page);
    void highlight(const QString &memoId);
    void setSelectedDay(const DateTime &day);
    void updateComposer();
    void updateTodayButton();
    void styleTodayButton();
    // Shows "Memo deleted" with Undo, which brings the memo back as a new version.
    void offerUndo(const Memo &deleted);
    void relayout();
    void placeTodayButton();
    void placeInSlot(QWidget *slot, QWidget *content);

    // State.
    PlatformPlugins &m_platform;
    DateTime m_selectedDay;
    DateTime m_lastSeenDay;
    std::optional<QString> m_highlightedId;
    std::optional<QuotedMemoInfo> m_quotedMemo;
    std::optional<Memo> m_editingMemo;
    // Shared so that the panel is keyed by the content object: new content, new viewer.
    std::shared_ptr<const SidePanelContent> m_sidePanelContent;
    int m_currentPage = 0;
    std::optional<SpaceTier> m_lastTier;
    bool m_showCalendarEvents;
    MemoCommands &m_commands;
    TailscaleService &m_tailnet;
    TailscaleAuthService &m_registry;
    SyncService &m_sync;

    // Thumbnails, file sizes and downloads for the cards and viewers of this screen.
    std::unique_ptr<MediaServices> m_media;

    // Widgets.
    QWidget *m_dayColumn;
    QWidget *m_calendarSlot;
    QWidget *m_calendarDivider;
    QWidget *m_indicatorSlot;
    HorizontalPager *m_pager;
    QWidget *m_listPage;
    MemoListWidget *m_memoList;
    QToolButton *m_todayButton;
    QWidget *m_timelineSlot;
    QWidget *m_composerSlot;
    MemoComposer *m_composer = nullptr;
    SidePanelWidget *m_sidePanel = nullptr;
};
