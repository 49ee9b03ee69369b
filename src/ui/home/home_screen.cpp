/*
 * Arranges a day column (calendar, page indicator, pager with memo list and timeline, composer)
 * next to an optional side panel, and holds the state they share: selected day, quoted memo,
 * edited memo and highlighted memo. Handlers change that state first and then call refresh(),
 * which hands it to the memo list and the composer, or relayout(), which derives geometry and
 * visibility from the window size. The calendar, indicator, timeline and composer arrive through
 * setters and are put into slots built by the constructor. Syncing ends in the same refresh(),
 * whether it succeeded or not.
 */
#include "ui/home/home_screen.h"

#include "core/common/when_finished.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/app_localizations.h"
#include "core/media/media_services.h"
#include "core/platform/clock.h"
#include "core/platform/path_error.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "core/security/secured_markers.h"
#include "core/settings/app_settings.h"
#include "core/sync/sync_completion_counter.h"
#include "core/sync/sync_service.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"
#include "ui/common/action_notice.h"
#include "ui/common/line_icons.h"
#include "ui/common/transient_notice.h"
#include "ui/composer/memo_composer.h"
#include "ui/home/horizontal_pager.h"
#include "ui/home/side_panel_widget.h"
#include "ui/markdown/markdown_editor_screen.h"
#include "ui/media/media_viewers.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/memo_list/swipeable_memo_card.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTodayButtonSize = 40;
constexpr int kTodayButtonMargin = 8;

QWidget *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // Without this the background role set below would not be painted.
    line->setAutoFillBackground(true);
    // A role, not a colour: the line follows the theme.
    line->setBackgroundRole(QPalette::WindowText);
    return line;
}

// An empty holder for a part that arrives separately; it takes no room while empty.
QWidget *slot(const QString &name, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(name);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// A horizontal gesture belongs to the innermost widget that uses it. One that starts on
// a memo card swipes that card (quote to the right, delete to the left), however far it
// goes, so that the pager never moves under a card being swiped; one that starts
// anywhere else on a page (hour headers, the gaps between cards, an empty day, the
// timeline, cards in the timeline's drawer, which do not swipe) moves the pager. The
// tab strip switches pages from anywhere.
bool swipedByCard(const QWidget *target) {
    // The walk up from the target stops at the nearest card, and that card alone decides: one that
    // does not swipe leaves the gesture to the pager. A null target, or one outside a card, gives
    // false as well.
    for (const QWidget *w = target; w; w = w->parentWidget()) {
        if (const auto *card = qobject_cast<const SwipeableMemoCard *>(w)) {
            return card->swipes();
        }
    }
    return false;
}

DateTime now(const PlatformPlugins &platform) {
    return platform.clock().now();
}

}  // namespace

// Settings are read only when the journal is already open; otherwise calendar events start as
// shown and the first refresh() is left to a later caller. The memo list, the Today button and the
// pager must exist before that refresh, so it comes last.
HomeScreen::HomeScreen(MemoCommands &commands, AppSettings &settings, SecurityService &security,
                       TailscaleService &tailnet, TailscaleAuthService &registry, SyncService &sync,
                       PlatformPlugins &platform, QWidget *parent)
    : QWidget(parent),
      m_platform(platform),
      m_selectedDay(now(platform)),
      m_lastSeenDay(now(platform)),
      m_showCalendarEvents(commands.journal().isOpen() ? settings.getShowCalendarEvents() : true),
      m_commands(commands),
      m_tailnet(tailnet),
      m_registry(registry),
      m_sync(sync),
      m_media(std::make_unique<MediaServices>(
          platform.directories(),
          commands.journal().paths().basePath() + u'/' + PathService::kThumbnailsDir, settings)) {
    setObjectName(QStringLiteral("homeScreen"));
    setFocusPolicy(Qt::StrongFocus);

    m_dayColumn = new QWidget(this);
    m_dayColumn->setObjectName(QStringLiteral("dayColumn"));
    auto *column = new QVBoxLayout(m_dayColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(kTitleBarGap);
    m_calendarSlot = slot(QStringLiteral("calendarSlot"), m_dayColumn);
    column->addWidget(m_calendarSlot);
    m_calendarDivider = divider(m_dayColumn);
    column->addWidget(m_calendarDivider);
    m_indicatorSlot = slot(QStringLiteral("pageIndicatorSlot"), m_dayColumn);
    column->addWidget(m_indicatorSlot);

    m_listPage = new QWidget;
    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_memoList = new MemoListWidget(m_commands, security, m_platform, m_listPage);
    m_memoList->setMediaServices(m_media.get());
    listLayout->addWidget(m_memoList);
    // The button is a child of the page but not in its layout, so it floats over the list.
    // placeTodayButton() positions it by hand.
    m_todayButton = new QToolButton(m_listPage);
    m_todayButton->setObjectName(QStringLiteral("todayButton"));
    m_todayButton->setFixedSize(kTodayButtonSize, kTodayButtonSize);
    m_todayButton->setIconSize(QSize(22, 22));
    styleTodayButton();
    connect(m_todayButton, &QToolButton::clicked, this, &HomeScreen::goToToday);
    // The pager sizes the page, not this widget's own resizeEvent, so the button's position has to
    // follow the page's resize events.
    m_listPage->installEventFilter(this);
    m_timelineSlot = slot(QStringLiteral("timelineSlot"), nullptr);
    m_pager = new HorizontalPager({m_listPage, m_timelineSlot}, swipedByCard, m_dayColumn);
    m_pager->setObjectName(QStringLiteral("pager"));
    connect(m_pager, &HorizontalPager::pageChanged, this, &HomeScreen::onPageChanged);
    // The stretch factor gives the pager the height that the other rows leave over.
    column->addWidget(m_pager, 1);

    column->addWidget(divider(m_dayColumn));
    m_composerSlot = slot(QStringLiteral("composerSlot"), m_dayColumn);
    m_composerSlot->setMinimumHeight(kMinComposerHeight);
    column->addWidget(m_composerSlot);

    connect(m_memoList, &MemoListWidget::quoteRequested, this, &HomeScreen::onQuoteMemo);
    connect(m_memoList, &MemoListWidget::editRequested, this, &HomeScreen::onEditMemo);
    connect(m_memoList, &MemoListWidget::quoteNavigateRequested, this, &HomeScreen::navigateToMemo);
    connect(m_memoList, &MemoListWidget::openMediaRequested, this, &HomeScreen::showInSidePanel);
    connect(m_memoList, &MemoListWidget::hashtagActivated, this, &HomeScreen::hashtagActivated);
    connect(m_memoList, &MemoListWidget::noticeRequested, this,
            [this](const QString &text) { TransientNotice::show(this, text); });
    connect(m_memoList, &MemoListWidget::memoDeletedUndoably, this, &HomeScreen::offerUndo);

    // Qt reads Ctrl as Command on macOS, so this is Command+R there and Ctrl+R elsewhere.
    auto *refreshShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    // With window context the shortcut also works while the focus is in another widget of the
    // window, such as the composer's text field.
    refreshShortcut->setContext(Qt::WindowShortcut);
    connect(refreshShortcut, &QShortcut::activated, this, &HomeScreen::onRefreshSync);

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &HomeScreen::onApplicationStateChanged);

    // This goes to refresh() and not to onRefreshSync(): a finished pass only needs its results
    // displayed, and starting another pass here would make each one trigger the next.
    connect(&m_sync.syncCompletionCounter(), &SyncCompletionCounter::changed, this,
            &HomeScreen::refresh);
    connect(&m_tailnet.statusNotifier(), &TailscaleStatusNotifier::changed, this, [this] {
        if (m_tailnet.statusNotifier().value() == TailscaleStatus::connected) {
            onRefreshSync();
        }
    });
    if (m_commands.journal().isOpen()) {
        refresh();
    }
}

// The unique_ptr in m_media deletes its MediaServices here, where that type is complete.
HomeScreen::~HomeScreen() = default;

// The notice's action keeps its own copy of the deleted memo, because the reference is only good
// for this call while the user may press undo later. The QPointer covers a screen that has been
// destroyed by then.
void HomeScreen::offerUndo(const Memo &deleted) {
    const AppLocalizations &texts = AppLocalizations::current();
    const QPointer<HomeScreen> self(this);
    ActionNotice::show(this, texts.memoDeletedNotice(), texts.memoUndo(), [self, deleted] {
        if (!self) {
            return;
        }
        whenFinished(self->m_commands.restoreMemo(deleted), self.data(),
                     [self, id = deleted.id](QFuture<Memo> f) {
                         try {
                             // The future has already finished, so this does not block; it
                             // rethrows an exception from the restore, which is then logged and
                             // shown. The list is reloaded only after a success.
                             f.waitForFinished();
                         } catch (const std::exception &e) {
                             qWarning("[HomeScreen] bringing back memo %s failed: %s",
                                      qPrintable(id), e.what());
                             TransientNotice::show(
                                 self, AppLocalizations::current().composerSaveFailed());
                             return;
                         }
                         self->refresh();
                     });
    });
}

// The icon and the style sheet contain colours resolved from the current palette, and the tooltip
// a translated string. None of them follows a theme or language change by itself, so changeEvent()
// calls this again.
void HomeScreen::styleTodayButton() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_todayButton->setToolTip(AppLocalizations::current().homeToday());
    m_todayButton->setIcon(LineIcons::icon(LineIcons::Kind::today, 22, ink));
    // The two-argument arg() fills %1 and %2 together and the next one fills %3. With a size of 40
    // the radius is 20, half the side, which makes the button a circle.
    const QString sheet =
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(palette().color(QPalette::Base).name(), ink.name())
            .arg(kTodayButtonSize / 2);
    // Setting a style sheet repolishes; only a changed one is set, so this ends.
    if (m_todayButton->styleSheet() != sheet) {
        m_todayButton->setStyleSheet(sheet);
    }
}

void HomeScreen::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        styleTodayButton();
    }
    QWidget::changeEvent(event);
}

void HomeScreen::setCalendar(GoogleCalendarService *calendar) {
    m_memoList->setCalendar(calendar);
}

void HomeScreen::setLinkPreviews(LinkPreviewService *previews) {
    m_memoList->setLinkPreviews(previews);
}

// Markdown content that belongs to a memo opens in the editor; everything else, including markdown
// without a memo, goes to the viewers.
void HomeScreen::openFullWindow(const SidePanelContent &content) {
    if (content.type == SidePanelType::markdown && content.memo) {
        editMarkdownMemo(*content.memo);
        return;
    }
    MediaViewers::showFullWindow(this, content, *m_media);
}

// The composer must not be null. Its widget replaces whatever was in the slot, and the final
// updateComposer() brings it up to the state the screen already holds, so it may be set at any
// time after construction.
void HomeScreen::setComposer(MemoComposer *composer) {
    m_composer = composer;
    placeInSlot(m_composerSlot, composer->composerWidget());
    QPointer<HomeScreen> self(this);
    // The callbacks are matched by position: memo added, quote cancelled, edit cancelled. The last
    // two have the same type, so swapping them would still compile. Cancelling clears the screen's
    // copy too; otherwise the next updateComposer() would put the quote or the edited memo back.
    composer->setCallbacks({
        [self](const QString &memoId) {
            if (self) {
                self->onMemoAdded(memoId);
            }
        },
        [self] {
            if (self) {
                self->m_quotedMemo.reset();
                self->updateComposer();
            }
        },
        [self] {
            if (self) {
                self->m_editingMemo.reset();
                self->updateComposer();
            }
        },
    });
    updateComposer();
    relayout();
}

void HomeScreen::setCalendarWidget(QWidget *calendar) {
    placeInSlot(m_calendarSlot, calendar);
    relayout();
}

void HomeScreen::setPageIndicatorWidget(QWidget *indicator) {
    placeInSlot(m_indicatorSlot, indicator);
}

void HomeScreen::setTimelineWidget(QWidget *timeline) {
    placeInSlot(m_timelineSlot, timeline);
}

// Replaces the holder's content. takeAt() hands the layout item to the caller, so it is deleted
// here, while its widget is deleted later from the event loop. The new content must therefore not
// be the widget that is already in the holder.
void HomeScreen::placeInSlot(QWidget *holder, QWidget *content) {
    QLayout *layout = holder->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->deleteLater();
        }
        delete item;
    }
    content->setParent(holder);
    layout->addWidget(content);
    content->show();
}

SpaceTier HomeScreen::spaceTier() const {
    return spaceTierForHeight(height());
}

// Text wins over media, and among media the order is image, video, audio: a memo without text that
// has one video and two recordings is previewed as a video. Text goes through
// SecuredMarkers::masked first. A memo with none of these gives an empty string.
QString HomeScreen::quotePreview(const Memo &memo) {
    if (!memo.content.isEmpty()) {
        return SecuredMarkers::masked(memo.content);
    }
    const AppLocalizations &texts = AppLocalizations::current();
    if (!memo.imagePaths.isEmpty()) {
        return texts.mediaImage();
    }
    if (!memo.videoPaths.isEmpty()) {
        return texts.mediaVideo();
    }
    if (!memo.audioPaths.isEmpty()) {
        return texts.mediaAudio();
    }
    return {};
}

// Hands the day, the calendar switch and the highlight to the list before reload(), so that the
// reload works with current values. It starts no sync, and refreshed() is emitted last, when list,
// Today button and composer are all updated.
void HomeScreen::refresh() {
    m_memoList->setDay(m_selectedDay.date());
    m_memoList->setShowCalendarEvents(m_showCalendarEvents);
    m_memoList->setHighlightedMemoId(m_highlightedId);
    m_memoList->reload();
    updateTodayButton();
    updateComposer();
    Q_EMIT refreshed();
}

// Only the date decides whether the signal is sent: going from 09:00 to 17:00 on one day stores
// the new time silently. Nothing is reloaded here, so callers follow up with refresh(), directly
// or through highlight().
void HomeScreen::setSelectedDay(const DateTime &day) {
    const bool changed = day.date() != m_selectedDay.date();
    m_selectedDay = day;
    if (changed) {
        Q_EMIT selectedDayChanged(day.date());
    }
}

void HomeScreen::selectDate(const QDate &day) {
    setSelectedDay(DateTime::fromLocal(day, QTime(0, 0)));
    refresh();
}

void HomeScreen::goToToday() {
    setSelectedDay(now(m_platform));
    refresh();
}

void HomeScreen::navigateToMemo(const DateTime &date, const QString &memoId) {
    // The day has to be set first, because highlight() refreshes the list for the day selected at
    // that moment.
    setSelectedDay(date);
    highlight(memoId);
}

void HomeScreen::onMemoAdded(const QString &memoId) {
    highlight(memoId);
}

// The id is kept in a member so that a refresh during the highlight time passes it to the list
// again. Clearing it later needs no reload, and the timer is dropped if the screen is destroyed
// first.
void HomeScreen::highlight(const QString &memoId) {
    m_highlightedId = memoId;
    refresh();
    // Each clear takes whatever is highlighted by then, so a second memo added soon
    // after a first is highlighted only for the rest of the first one's time.
    QTimer::singleShot(kHighlightMs, this, [this] {
        m_highlightedId.reset();
        m_memoList->setHighlightedMemoId(std::nullopt);
    });
}

void HomeScreen::onQuoteMemo(const Memo &memo) {
    m_quotedMemo = QuotedMemoInfo{memo.id, memo.date, quotePreview(memo)};
    updateComposer();
}

// Markdown memos go to their own editor and leave the composer's state alone. Any other memo is
// loaded into the composer, and a pending quote is dropped.
void HomeScreen::onEditMemo(const Memo &memo) {
    if (memo.mdFilePath) {
        editMarkdownMemo(memo);
        return;
    }
    m_editingMemo = memo;
    m_quotedMemo.reset();
    updateComposer();
}

void HomeScreen::editMarkdownMemo(const Memo &memo) {
    QString path;
    try {
        // A stored path that cannot be resolved raises PathError, and then no editor is opened.
        path = m_commands.journal().paths().toAbsolute(*memo.mdFilePath);
    } catch (const PathError &) {
        return;
    }
    // The callback passed to the editor is a plain function that Qt does not disconnect, hence the
    // guard. The finished connection below has this screen as its receiver and ends with it. Both
    // reload the list.
    const QPointer<HomeScreen> self(this);
    MarkdownEditorScreen *editor = MarkdownEditorScreen::pushFullWindow(
        this, m_commands, m_platform, {path, memo, {}, [self](const Memo &) {
                                           if (self) {
                                               self->refresh();
                                           }
                                       }});
    connect(editor, &MarkdownEditorScreen::finished, this, [this] { refresh(); });
}

// Without a connection this only reloads local data. Otherwise it registers peers, runs a sync
// pass and refreshes, each step starting when the one before has finished. A failure is logged but
// does not stop the chain, so the refresh still happens at the end.
void HomeScreen::onRefreshSync() {
    if (m_tailnet.statusNotifier().value() != TailscaleStatus::connected) {
        refresh();
        return;
    }
    whenFinished(m_registry.autoRegisterPeers(), this, [this](QFuture<int> registered) {
        try {
            registered.waitForFinished();
        } catch (const std::exception &e) {
            qWarning("[HomeScreen] registering peers failed: %s", e.what());
        }
        whenFinished(m_sync.triggerSync(), this, [this](QFuture<void> pass) {
            try {
                pass.waitForFinished();
            } catch (const std::exception &e) {
                qWarning("[HomeScreen] sync pass failed: %s", e.what());
            }
            refresh();
        });
    });
}

// Jumps to today when the application becomes active on a new date. The comparison uses the last
// seen day, not the selected one: someone reading an old entry stays there when returning on the
// same day, but is moved to today when returning the next morning.
void HomeScreen::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
        return;
    }
    const DateTime today = now(m_platform);
    if (today.date() != m_lastSeenDay.date()) {
        m_lastSeenDay = today;
        setSelectedDay(today);
        refresh();
    }
}

void HomeScreen::setCurrentPage(int page) {
    // m_currentPage is not set here; it changes when the pager reports the page through
    // onPageChanged().
    m_pager->animateToPage(page);
}

void HomeScreen::onPageChanged(int page) {
    m_currentPage = page;
    Q_EMIT currentPageChanged(page);
}

void HomeScreen::setShowCalendarEvents(bool show) {
    // Leaving early for an unchanged value also ends the round trip when a listener of the signal
    // sets the same value again.
    if (show == m_showCalendarEvents) {
        return;
    }
    m_showCalendarEvents = show;
    Q_EMIT showCalendarEventsChanged(show);
    refresh();
}

// Replaces any open panel with a new one. The content is remembered separately because relayout()
// needs both it and the panel. That final call also gives the panel its geometry and shows it, or
// keeps it hidden if the window is too narrow.
void HomeScreen::showInSidePanel(const SidePanelContent &content) {
    m_sidePanelContent = std::make_shared<const SidePanelContent>(content);
    if (m_sidePanel) {
        m_sidePanel->deleteLater();
    }
    m_sidePanel = new SidePanelWidget(content, m_media.get(), m_commands, m_platform, this);
    connect(m_sidePanel, &SidePanelWidget::closeRequested, this, &HomeScreen::closeSidePanel);
    connect(m_sidePanel, &SidePanelWidget::saved, this, &HomeScreen::refresh);
    relayout();
}

void HomeScreen::closeSidePanel() {
    m_sidePanelContent.reset();
    if (m_sidePanel) {
        // The close request comes from the panel itself, so it must survive until its signal has
        // returned; deleteLater() takes care of that.
        m_sidePanel->deleteLater();
        m_sidePanel = nullptr;
    }
    relayout();
}

// Does nothing until a composer is set. It runs on every refresh, so a composer must be able to
// receive the same day, quote and edited memo repeatedly.
void HomeScreen::updateComposer() {
    if (!m_composer) {
        return;
    }
    m_composer->setSelectedDay(m_selectedDay.date());
    m_composer->setQuotedMemo(m_quotedMemo);
    m_composer->setEditingMemo(m_editingMemo);
    m_composer->setMenuEnabled(spaceTier() != SpaceTier::minimal);
}

void HomeScreen::updateTodayButton() {
    m_todayButton->setVisible(m_selectedDay.date() != now(m_platform).date());
    m_todayButton->raise();
}

void HomeScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void HomeScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The screen itself takes the keyboard focus when shown, not one of its children.
    setFocus(Qt::OtherFocusReason);
}

// Recomputes everything that depends on the window size. Height sets the space tier, which hides
// the calendar and the composer's menu when minimal; width decides between a centred column and a
// column with the side panel. Call it after a panel, the calendar or the composer changes, not
// just on resize.
void HomeScreen::relayout() {
    const int w = width();
    const int h = height();
    const SpaceTier tier = spaceTier();
    if (m_lastTier != tier) {
        // Stored before the signal is emitted, so a listener that causes another relayout at the
        // same height does not get the signal twice.
        m_lastTier = tier;
        Q_EMIT spaceTierChanged(tier);
    }
    const bool minimal = tier == SpaceTier::minimal;
    m_calendarSlot->setVisible(!minimal);
    m_calendarDivider->setVisible(!minimal);
    // The limit is a share of the height, but never less than the minimum height set in the
    // constructor, so the two cannot contradict each other in a low window.
    m_composerSlot->setMaximumHeight(std::max(kMinComposerHeight, int(h * kMaxComposerShare)));
    if (m_composer) {
        m_composer->setMenuEnabled(!minimal);
    }

    const bool wide = w >= kSidePanelFromWidth;
    m_memoList->setSidePanelAvailable(wide);
    const bool panel = wide && m_sidePanelContent && m_sidePanel;
    if (panel) {
        // The column takes its rounded share of the width, held between the two limits, and the
        // panel gets all the rest.
        const int region =
            std::clamp(int(std::lround(w * kRegionShare)), kMinRegionWidth, kMaxColumnWidth);
        m_dayColumn->setGeometry(0, 0, region, h);
        m_sidePanel->setGeometry(region, 0, w - region, h);
        m_sidePanel->show();
    } else {
        // Below the centring width the column fills the window and its left offset is 0. From
        // there on it is capped, and the leftover width is split evenly on both sides.
        const int columnWidth = w < kCenteredFromWidth ? w : std::min(w, kMaxColumnWidth);
        m_dayColumn->setGeometry((w - columnWidth) / 2, 0, columnWidth, h);
        if (m_sidePanel) {
            // The content stays; the panel returns when the window is wide again.
            m_sidePanel->hide();
        }
    }
}

// Puts the button in the page's lower right corner: on a page of 400 by 600 it lands at 352, 552,
// which is the page size less 40 for the button and 8 for the margin.
void HomeScreen::placeTodayButton() {
    const QSize page = m_listPage->size();
    m_todayButton->move(page.width() - kTodayButtonSize - kTodayButtonMargin,
                        page.height() - kTodayButtonSize - kTodayButtonMargin);
    m_todayButton->raise();
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_listPage && event->type() == QEvent::Resize) {
        placeTodayButton();
    }
    // The event is only observed, so the page still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
