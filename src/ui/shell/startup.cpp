#include "ui/shell/startup.h"

#include "core/account/apple_sign_in_service.h"
#include "core/calendar/calendar_session.h"
#include "core/common/future_waiter.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/locale_notifier.h"
#include "core/link_preview/link_preview_service.h"
#include "core/search/memo_search_service.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailnet_startup.h"
#include "core/tailnet/tailscale_service.h"
#include "ui/common/theme_notifier.h"
#include "ui/shell/app_theme.h"
#include "ui/shell/my_app.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Longest wait for the first paint: a window that is never drawn (started hidden, no
// display attached) still gets its background start-up.
constexpr int kFirstPaintWaitMs = 3000;

// Runs a task once, on the event loop's next turn after the first paint of a window, so
// that the window is on screen before background work competes with it for the CPU.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget *window, std::function<void()> task)
        : QObject(window), m_window(window), m_task(std::move(task)) {
        // Any widget of the window may be the first one painted.
        qApp->installEventFilter(this);
        QTimer::singleShot(kFirstPaintWaitMs, this, &AfterFirstPaint::run);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            // Queued: the paint still has to reach the screen.
            QMetaObject::invokeMethod(this, &AfterFirstPaint::run, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void run() {
        qApp->removeEventFilter(this);
        if (m_task) {
            std::exchange(m_task, nullptr)();
        }
        deleteLater();
    }

    QWidget *m_window;
    std::function<void()> m_task;
};

}  // namespace

MyApp *Startup::run(QMainWindow *window, const QString &dataDirectory, PlatformPlugins &platform) {
    themeNotifier().setPlatformDark(platformAppearanceIsDark());

    auto journal = std::make_unique<HiveService>();
    journal->init(dataDirectory);
    auto settings = std::make_unique<AppSettings>(journal->settingsBox(), platform);
    auto peers = std::make_unique<PeerDirectory>(journal->settingsBox());
    auto security = std::make_unique<SecurityService>(*journal, platform);
    // The application keeps the directory for as long as the security service.
    security->setUnsyncedPeersCheck(
        [&directory = *peers] { return directory.hasOnlyUnsyncedPeers(); });
    // The credential store answers asynchronously; nothing is shown before it has.
    FutureWaiter::result(security->init());
    peers->migratePeerIp();

    themeNotifier().setValue(ThemeNotifier::fromText(settings->getThemeMode()));
    localeNotifier().setValue(settings->getLocale());

    auto *app = new MyApp(window, platform, std::move(journal), std::move(settings),
                          std::move(peers), std::move(security));
    app->show();

    // Background start-up, once the window is drawn: none of these is awaited, and their
    // failures stay out of the user's way. The search index is built ahead of the first
    // query.
    new AfterFirstPaint(window, [app] {
        app->calendar().googleCalendar().signInSilently();
        app->appleAccount().restoreSession();
        app->linkPreviews().init();
        if (app->tailnet().isBound() && app->settings().getTailscaleEnabled()) {
            TailnetStartup::run(app->settings(), app->tailnet(), app->tailnetRegistry(), app);
        }
        app->memoSearch().prepare();
    });
    return app;
}
