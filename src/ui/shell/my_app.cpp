/*
 * Joins the services, the main window and the screens into one running application. The
 * constructor builds further services on the ones it is given, and show() sets the language and
 * the theme before it builds the home screen, whose widgets then talk through signals. The
 * window's central widget doubles as the navigation state: search and settings open only while the
 * home screen is central, and closing them puts it back. An event filter on the window follows the
 * desktop's light or dark setting and holds back a close request until the tailnet service has
 * disconnected.
 */
#include "ui/shell/my_app.h"

#include "core/account/apple_sign_in_service.h"
#include "core/calendar/calendar_session.h"
#include "core/common/when_finished.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/link_preview/link_preview_service.h"
#include "core/platform/heap_trimmer.h"
#include "core/platform/platform_plugins.h"
#include "core/search/memo_search_service.h"
#include "core/security/security_notifier.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/sync/sync_service.h"
#include "core/sync/tailnet_sync_coordinator.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "ui/calendar/calendar_event_dialog.h"
#include "ui/calendar/calendar_widget.h"
#include "ui/common/theme_notifier.h"
#include "ui/common/transient_notice.h"
#include "ui/composer/input_widget.h"
#include "ui/home/home_screen.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/password/dialog_password_prompter.h"
#include "ui/search/search_screen.h"
#include "ui/settings/options_screen.h"
#include "ui/settings/sync_panel.h"
#include "ui/shell/app_style.h"
#include "ui/shell/app_theme.h"
#include "ui/shell/look_transition.h"
#include "ui/timeline/timeline_drawer.h"
#include "ui/timeline/timeline_page_indicator.h"
#include "ui/timeline/timeline_view_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>

// The initialisers run in the order the fields are declared, and many dereference an earlier one,
// as MemoCommands does with *m_journal, so reordering the fields could make them use a pointer
// that is not set yet. The parameters are empty after the moves, and the constructor body has to
// use the members.
MyApp::MyApp(QMainWindow *window, PlatformPlugins &platform, std::unique_ptr<HiveService> journal,
             std::unique_ptr<AppSettings> settings, std::unique_ptr<PeerDirectory> peers,
             std::unique_ptr<SecurityService> security)
    : QObject(window),
      m_window(window),
      m_style(new AppStyle),
      m_platform(platform),
      m_journal(std::move(journal)),
      m_settings(std::move(settings)),
      m_peers(std::move(peers)),
      m_security(std::move(security)),
      m_commands(std::make_unique<MemoCommands>(*m_journal)),
      m_tailnet(std::make_unique<TailscaleService>(*m_peers, m_journal->paths())),
      m_tailnetRegistry(std::make_unique<TailscaleAuthService>(*m_tailnet, *m_settings, *m_peers)),
      m_sync(std::make_unique<SyncService>(*m_journal, *m_peers, m_commands->localChanges(),
                                           *m_tailnet, *m_tailnetRegistry, *m_security)),
      m_calendar(new CalendarSession(m_platform.credentialStore(), m_platform.urlLauncher(),
                                     m_platform.clock(), *m_commands, this)),
      m_apple(new AppleSignInService(*m_settings, m_platform.appleIdProvider(), this)),
      m_linkPreviews(std::make_unique<LinkPreviewService>(*m_journal)),
      m_memoSearch(std::make_unique<MemoSearchService>(*m_journal)) {
    // Owned as a child; nothing else talks to it.
    new HeapTrimmer(this);
    m_tailnet->initBindings();
    // The application owns its style from here on.
    QApplication::setStyle(m_style);
    // Startup::run() sets both notifiers before this object exists, so the stored theme and
    // language do not arrive through these connections; show() applies them itself.
    connect(&themeNotifier(), &ThemeNotifier::changed, this, &MyApp::changeLook);
    connect(&localeNotifier(), &LocaleNotifier::changed, this, &MyApp::changeLanguage);
    m_tailnetRegistry->setGoogleAccount(m_calendar->googleAccount());
    TailnetSyncCoordinator::init(*m_sync, *m_tailnetRegistry);
    m_security->setPasswordPrompter(std::make_shared<DialogPasswordPrompter>(*m_security, *m_sync));
}

MyApp::~MyApp() {
    // The dialogs refer to sync, which goes before the security service.
    m_security->setPasswordPrompter(nullptr);
}

// Language and theme are applied before any screen is built, so the widgets are created with the
// right texts and colours and need no LanguageChange event or fade.
void MyApp::show() {
    m_window->installEventFilter(this);
    applyLanguage();
    applyTheme();
    HomeScreen *home = buildHomeScreen();
    m_window->setCentralWidget(home);
    m_window->show();
    tellRepairs(home);
    // Said once a run, when the key could not be read or stored.
    if (m_security->hasCredentialStoreFailed()) {
        tellNoKeyring();
    } else {
        connect(m_security->notifier(), &SecurityNotifier::credentialStoreFailed, this,
                &MyApp::tellNoKeyring, Qt::SingleShotConnection);
    }
}

void MyApp::tellNoKeyring() {
    if (m_window) {
        TransientNotice::show(m_window, AppLocalizations::current().homeNoKeyring(), kLongNoticeMs);
    }
}

void MyApp::tellRepairs(HomeScreen *home) {
    QStringList told;
    for (const BoxRepair &repair : m_journal->repairsAtOpen()) {
        told.append(
            AppLocalizations::current().homeStoreRepaired(repair.skippedBytes, repair.keptAs));
    }
    if (!told.isEmpty()) {
        TransientNotice::show(home, told.join(u'\n'), kLongNoticeMs);
    }
}

void MyApp::applyTheme() {
    const AppTheme &theme = themeFor(isDarkMode());
    m_style->setFocusColor(theme.focus);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

void MyApp::loadQtTexts(const QString &languageCode) {
    // The old translator goes first, so that a failed load leaves Qt's built-in English in force.
    // Changing from Korean to English removes the Korean texts, finds no file to load and installs
    // nothing.
    QCoreApplication::removeTranslator(&m_qtTexts);
    // English is Qt's own language and has no file.
    if (m_qtTexts.load(QStringLiteral("qtbase_") + languageCode,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&m_qtTexts);
    }
}

void MyApp::changeLook() {
    // A window that is not on screen has nothing to fade, but the palette and the style sheet
    // belong to the whole application and still have to change.
    if (!m_window || !m_window->isVisible()) {
        applyTheme();
        return;
    }
    // The order matters: the constructor grabs the old look, applyTheme() replaces it, and only
    // then does start() lay the picture on top. Grabbing after applyTheme() would fade the new
    // look into itself.
    auto *transition = new LookTransition(m_window);
    applyTheme();
    transition->start();
}

void MyApp::applyLanguage() {
    if (!m_window) {
        return;
    }
    const AppLocalizations &texts = AppLocalizations::current();
    // A language code other than "ko" gives the English locale. The default reaches only QLocale
    // objects made from here on, so changeLanguage() calls this method before it makes the widgets
    // re-read their texts.
    QLocale::setDefault(
        QLocale(texts.languageCode() == u"ko" ? QLocale::Korean : QLocale::English));
    loadQtTexts(texts.languageCode());
    m_window->setWindowTitle(texts.appTitle());
}

void MyApp::changeLanguage() {
    applyLanguage();
    if (!m_window) {
        return;
    }
    // Every widget re-reads its texts in place, so whatever the user was doing stays.
    // Qt sends this itself only when a translator file comes or goes.
    QEvent languageChange(QEvent::LanguageChange);
    // Sent rather than posted: the event lies on the stack and has to be handled before this
    // method returns.
    QCoreApplication::sendEvent(m_window, &languageChange);
}

// The home screen is the hub for the selected day: a click in the calendar goes through
// dateSelected to selectDate(), and selectedDayChanged carries the new day back to the calendar
// and on to the timeline. The views get the current day, page and space tier in their constructors
// because the signals report only later changes.
HomeScreen *MyApp::buildHomeScreen() {
    auto *home = new HomeScreen(*m_commands, *m_settings, *m_security, *m_tailnet,
                                *m_tailnetRegistry, *m_sync, m_platform, m_window);
    const QDate day = home->selectedDay().date();

    auto *composer = new InputWidget(*m_commands, *m_settings, *m_security, m_platform);
    connect(composer, &InputWidget::noticeRequested, home,
            [home](const QString &text) { TransientNotice::show(home, text); });
    composer->setScheduleAvailable(true);
    connect(composer, &InputWidget::scheduleRequested, home,
            [this, home](const QDate &day) { showCalendarEventDialog(home, day); });
    home->setComposer(composer);
    home->setCalendar(&m_calendar->googleCalendar());
    home->setLinkPreviews(m_linkPreviews.get());
    composer->setLinkPreviews(m_linkPreviews.get());

    auto *calendar = new CalendarWidget(*m_journal, *m_settings, day, home->spaceTier());
    connect(calendar, &CalendarWidget::dateSelected, home, &HomeScreen::selectDate);
    connect(calendar, &CalendarWidget::refreshRequested, home, &HomeScreen::onRefreshSync);
    connect(calendar, &CalendarWidget::searchRequested, this,
            [this, home] { openSearch(home, QString()); });
    calendar->setSettingsAvailable(true);
    connect(calendar, &CalendarWidget::settingsRequested, this,
            [this, home] { openSettings(home); });
    connect(home, &HomeScreen::selectedDayChanged, calendar, &CalendarWidget::setSelectedDate);
    connect(home, &HomeScreen::spaceTierChanged, calendar, &CalendarWidget::setSpaceTier);
    home->setCalendarWidget(calendar);

    auto *indicator = new TimelinePageIndicator(*m_settings, home->currentPage());
    connect(indicator, &TimelinePageIndicator::pageSelected, home, &HomeScreen::setCurrentPage);
    connect(indicator, &TimelinePageIndicator::showCalendarEventsChanged, home,
            &HomeScreen::setShowCalendarEvents);
    connect(home, &HomeScreen::currentPageChanged, indicator, &TimelinePageIndicator::setPage);
    home->setPageIndicatorWidget(indicator);

    auto *timeline = new TimelineViewWidget(day, home->showCalendarEvents(), *m_commands,
                                            *m_security, m_platform);
    connect(home, &HomeScreen::selectedDayChanged, timeline, &TimelineViewWidget::setDay);
    connect(home, &HomeScreen::showCalendarEventsChanged, timeline,
            &TimelineViewWidget::setShowCalendarEvents);
    connect(home, &HomeScreen::refreshed, timeline, &TimelineViewWidget::rebuild);
    connect(timeline, &TimelineViewWidget::hashtagActivated, this,
            [this, home](const QString &tag) { openSearch(home, tag); });
    timeline->drawer()->list()->setMediaServices(home->mediaServices());
    timeline->drawer()->list()->setLinkPreviews(m_linkPreviews.get());
    home->setTimelineWidget(timeline);

    connect(home, &HomeScreen::hashtagActivated, this,
            [this, home](const QString &tag) { openSearch(home, tag); });
    connect(home, &HomeScreen::searchRequested, this,
            [this, home](const QString &query) { openSearch(home, query); });
    return home;
}

void MyApp::openCalendarEventDialog(HomeScreen *home, const QDate &day) {
    auto *dialog =
        new CalendarEventDialog(day, m_calendar->googleCalendar(), m_calendar->recurrence(),
                                m_platform.clock(), *m_commands, home);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CalendarEventDialog::eventSaved, home, [home, day](const QString &id) {
        home->navigateToMemo(DateTime::fromLocal(day, QTime(0, 0)), id);
    });
    dialog->open();
}

void MyApp::showEventDialogWithoutSignIn() {
    if (auto *home = qobject_cast<HomeScreen *>(m_window->centralWidget())) {
        openCalendarEventDialog(home, home->selectedDay().date());
    }
}

void MyApp::showCalendarEventDialog(HomeScreen *home, const QDate &day) {
    GoogleCalendarService &calendar = m_calendar->googleCalendar();
    const auto open = [this, home, day] { openCalendarEventDialog(home, day); };
    if (calendar.account().isSignedIn()) {
        open();
        return;
    }
    // Signing in is asynchronous, and the home screen can be gone when it ends. The open lambda
    // holds a plain pointer to it, so the guard has to be checked before open() is called or a
    // notice is shown.
    QPointer<HomeScreen> guard(home);
    whenFinished(calendar.signIn(), this, [guard, open](QFuture<bool> signedIn) {
        if (!guard) {
            return;
        }
        if (!signedIn.result()) {
            TransientNotice::show(guard, AppLocalizations::current().googleSignInRequired());
            return;
        }
        open();
    });
}

std::function<void()> MyApp::showOverHome(HomeScreen *home, QWidget *screen) {
    // This method owns the screen from the call on and deletes it when the home screen is not
    // central, which would leave the caller with a dead pointer. openSearch() and openSettings()
    // make the same test before they create a screen, so they can go on using it afterwards.
    if (m_window->centralWidget() != home) {
        delete screen;
        return [] {};
    }
    // Taken out first, because setCentralWidget() deletes the central widget it replaces.
    m_window->takeCentralWidget();
    home->setParent(m_window);  // still owned by the window while it is aside
    home->hide();
    m_window->setCentralWidget(screen);
    screen->setFocus();
    const QPointer<QMainWindow> window = m_window;
    const QPointer<QWidget> shown = screen;
    return [window, home, shown] {
        if (window && shown && window->centralWidget() == shown) {
            window->takeCentralWidget();
            // Deleted later, since the call comes from a signal of this very screen, which still
            // has to return from emitting it.
            shown->deleteLater();
            window->setCentralWidget(home);
            home->show();
        }
    };
}

void MyApp::openSearch(HomeScreen *home, const QString &initialQuery) {
    // Search takes the whole window, like a screen pushed over the home screen.
    if (m_window->centralWidget() != home) {
        return;
    }
    auto *search = new SearchScreen(*m_memoSearch, initialQuery);
    const auto close = showOverHome(home, search);
    connect(search, &SearchScreen::memoChosen, home,
            [close, home](const DateTime &date, const QString &memoId) {
                // The home screen has to be back in the window before it navigates. close() only
                // schedules the deletion of the search screen, so date and memoId, which are
                // references, are still valid on the next line.
                close();
                home->navigateToMemo(date, memoId);
            });
    connect(search, &SearchScreen::dismissed, home, close);
}

OptionsScreen *MyApp::openSettings(HomeScreen *home) {
    if (m_window->centralWidget() != home) {
        return nullptr;
    }
    auto *settings = new OptionsScreen(
        *m_settings, *m_calendar, *m_apple, *m_security, m_platform, m_journal->paths(),
        new SyncPanel(*m_calendar->googleAccount(), *m_settings, *m_peers, *m_security, *m_tailnet,
                      *m_tailnetRegistry, *m_sync, m_platform.clock()));
    connect(settings, &OptionsScreen::dismissed, home, showOverHome(home, settings));
    return settings;
}

void MyApp::showSettings(int section) {
    // The cast gives null while search or settings is central, so a request made then is dropped,
    // even one for another section of the open settings.
    if (auto *home = qobject_cast<HomeScreen *>(m_window->centralWidget())) {
        if (OptionsScreen *settings = openSettings(home)) {
            settings->selectSection(section);
        }
    }
}

bool MyApp::eventFilter(QObject *watched, QEvent *event) {
    // The desktop switched between light and dark while Tarno runs.
    if (event->type() == QEvent::ThemeChange && watched == m_window) {
        themeNotifier().setPlatformDark(platformAppearanceIsDark());
        return QObject::eventFilter(watched, event);
    }
    // The event type is checked first: while the window is being destroyed it still
    // sends child events through this filter, and it is no longer a QMainWindow then.
    if (event->type() != QEvent::Close || watched != m_window || m_exitApproved) {
        return QObject::eventFilter(watched, event);
    }
    // Quitting waits for the node to close, then always proceeds.
    event->ignore();
    // Further close requests during the wait are swallowed, so disconnect() is called once.
    if (m_exitPending) {
        return true;
    }
    m_exitPending = true;
    // The first close sets m_exitPending and is refused; when the future finishes, m_exitApproved
    // is set and close() sends another close event, which passes the test above. An unbound node
    // gives a ready future and takes the same path.
    whenFinished(m_tailnet->isBound() ? m_tailnet->disconnect() : QtFuture::makeReadyFuture(), this,
                 [this](const QFuture<void> &) {
                     m_exitApproved = true;
                     if (m_window) {
                         m_window->close();
                     }
                 });
    return true;
}
