#include "ui/shell/my_app.h"

#include "core/common/when_finished.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/tailnet/tailscale_service.h"
#include "ui/calendar/calendar_widget.h"
#include "ui/common/theme_notifier.h"
#include "ui/common/transient_notice.h"
#include "ui/composer/input_widget.h"
#include "ui/home/home_screen.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/search/search_screen.h"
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

MyApp::MyApp(QMainWindow *window) : QObject(window), m_window(window) {
    connect(&themeNotifier(), &ThemeNotifier::changed, this, &MyApp::changeLook);
    connect(&localeNotifier(), &LocaleNotifier::changed, this, &MyApp::rebuild);
}

void MyApp::show() {
    m_window->installEventFilter(this);
    rebuild();
    m_window->show();
}

void MyApp::applyTheme() {
    const AppTheme &theme = themeFor(isDarkMode());
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

void MyApp::loadQtTexts(const QString &languageCode) {
    QCoreApplication::removeTranslator(&m_qtTexts);
    // English is Qt's own language and has no file.
    if (m_qtTexts.load(QStringLiteral("qtbase_") + languageCode,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&m_qtTexts);
    }
}

void MyApp::changeLook() {
    if (!m_window || !m_window->isVisible()) {
        rebuild();
        return;
    }
    auto *transition = new LookTransition(m_window);
    rebuild();
    transition->start();
}

void MyApp::rebuild() {
    if (!m_window) {
        return;
    }
    const AppLocalizations &texts = AppLocalizations::current();
    QLocale::setDefault(
        QLocale(texts.languageCode() == u"ko" ? QLocale::Korean : QLocale::English));
    loadQtTexts(texts.languageCode());
    applyTheme();
    m_window->setWindowTitle(texts.appTitle());
    m_window->setCentralWidget(buildHomeScreen());
}

HomeScreen *MyApp::buildHomeScreen() {
    auto *home = new HomeScreen(m_window);
    const QDate day = home->selectedDay().date();

    auto *composer = new InputWidget;
    connect(composer, &InputWidget::noticeRequested, home,
            [home](const QString &text) { TransientNotice::show(home, text); });
    home->setComposer(composer);

    auto *calendar = new CalendarWidget(day, home->spaceTier());
    connect(calendar, &CalendarWidget::dateSelected, home, &HomeScreen::selectDate);
    connect(calendar, &CalendarWidget::refreshRequested, home, &HomeScreen::onRefreshSync);
    connect(calendar, &CalendarWidget::searchRequested, this,
            [this, home] { openSearch(home, QString()); });
    connect(home, &HomeScreen::selectedDayChanged, calendar, &CalendarWidget::setSelectedDate);
    connect(home, &HomeScreen::spaceTierChanged, calendar, &CalendarWidget::setSpaceTier);
    home->setCalendarWidget(calendar);

    auto *indicator = new TimelinePageIndicator(home->currentPage());
    connect(indicator, &TimelinePageIndicator::pageSelected, home, &HomeScreen::setCurrentPage);
    connect(indicator, &TimelinePageIndicator::showCalendarEventsChanged, home,
            &HomeScreen::setShowCalendarEvents);
    connect(home, &HomeScreen::currentPageChanged, indicator, &TimelinePageIndicator::setPage);
    home->setPageIndicatorWidget(indicator);

    auto *timeline = new TimelineViewWidget(day, home->showCalendarEvents());
    connect(home, &HomeScreen::selectedDayChanged, timeline, &TimelineViewWidget::setDay);
    connect(home, &HomeScreen::showCalendarEventsChanged, timeline,
            &TimelineViewWidget::setShowCalendarEvents);
    connect(home, &HomeScreen::refreshed, timeline, &TimelineViewWidget::rebuild);
    connect(timeline, &TimelineViewWidget::hashtagActivated, this,
            [this, home](const QString &tag) { openSearch(home, tag); });
    timeline->drawer()->list()->setMediaServices(home->mediaServices());
    home->setTimelineWidget(timeline);

    connect(home, &HomeScreen::hashtagActivated, this,
            [this, home](const QString &tag) { openSearch(home, tag); });
    return home;
}

void MyApp::openSearch(HomeScreen *home, const QString &initialQuery) {
    // Search takes the whole window, like a screen pushed over the home screen; the
    // home screen is kept aside with its state and comes back when search closes.
    if (m_window->centralWidget() != home) {
        return;
    }
    m_window->takeCentralWidget();
    home->setParent(m_window);  // still owned by the window while it is aside
    home->hide();
    auto *search = new SearchScreen(initialQuery);
    const QPointer<QMainWindow> window = m_window;
    const auto close = [window, home, search] {
        if (window && window->centralWidget() == search) {
            window->takeCentralWidget();
            search->deleteLater();
            window->setCentralWidget(home);
            home->show();
        }
    };
    connect(search, &SearchScreen::memoChosen, home,
            [close, home](const DateTime &date, const QString &memoId) {
                close();
                home->navigateToMemo(date, memoId);
            });
    connect(search, &SearchScreen::dismissed, home, close);
    m_window->setCentralWidget(search);
    search->setFocus();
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
    if (m_exitPending) {
        return true;
    }
    m_exitPending = true;
    whenFinished(
        TailscaleService::isBound() ? TailscaleService::disconnect() : QtFuture::makeReadyFuture(),
        this, [this](const QFuture<void> &) {
            m_exitApproved = true;
            if (m_window) {
                m_window->close();
            }
        });
    return true;
}
