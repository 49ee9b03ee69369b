/*
 * Ties the main window to the theme, the language and an orderly exit. A change in either notifier
 * leads to rebuild(), which replaces the whole central widget. Closing is caught in eventFilter(),
 * which holds the window open until the disconnect has finished and then closes it a second time.
 */
#include "app/my_app.h"

#include "app/app_theme.h"
#include "app/theme_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_notifier.h"
#include "screens/home_screen.h"
#include "services/tailscale_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QLocale>
#include <QMainWindow>

MyApp::MyApp(QMainWindow *window) : QObject(window), m_window(window) {
    connect(&themeNotifier(), &ThemeNotifier::changed, this, &MyApp::rebuild);
    connect(&localeNotifier(), &LocaleNotifier::changed, this, &MyApp::rebuild);
}

MyApp::~MyApp() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void MyApp::show() {
    m_window->installEventFilter(this);
    rebuild();
    m_window->show();
}

void MyApp::applyTheme() {
    const AppTheme &theme = themeFor(isDarkMode());
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(QStringLiteral("QMenu { background: %1; }").arg(theme.menuBackground.name()));
}

void MyApp::rebuild() {
    if (!m_window) {
        return;
    }
    const AppLocalizations &texts = AppLocalizations::current();
    // Set before the screen is built, so its widgets are created under the new locale; any
    // language but "ko" gets English.
    QLocale::setDefault(QLocale(texts.languageCode() == u"ko" ? QLocale::Korean : QLocale::English));
    applyTheme();
    m_window->setWindowTitle(texts.appTitle());
    // setCentralWidget() disposes of the previous screen, so state held only in its widgets is
    // lost on a theme or language change.
    m_window->setCentralWidget(new HomeScreen(m_window));
}

bool MyApp::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::Close || m_exitApproved) {
        return QObject::eventFilter(watched, event);
    }
    // Quitting waits for the node to close, then always proceeds.
    event->ignore();
    // Further attempts to close are swallowed while the disconnect runs, so it is started only
    // once.
    if (m_exitPending) {
        return true;
    }
    m_exitPending = true;
    auto *watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture() so that even a future that is already finished gets reported.
    // The result is never read, so a failed disconnect closes the window too. m_exitApproved must
    // be set before close(), or the filter would swallow that event as well.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_exitApproved = true;
        if (m_window) {
            m_window->close();
        }
    });
    watcher->setFuture(TailscaleService::isBound() ? TailscaleService::disconnect()
                                                   : QtFuture::makeReadyFuture());
    return true;
}
