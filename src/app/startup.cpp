#include "app/startup.h"

#include "app/my_app.h"
#include "app/theme_notifier.h"
#include "l10n/locale_notifier.h"
#include "services/apple_sign_in_service.h"
#include "services/google_calendar_service.h"
#include "services/hive_service.h"
#include "services/link_preview_service.h"
#include "services/path_service.h"
#include "services/security_service.h"
#include "services/tailscale_service.h"
#include "widgets/dialog_password_prompter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QPalette>

namespace {

// The first steps run strictly one after another before anything is shown; the
// credential store answers asynchronously, so its step is awaited on a local loop.
void awaitStep(QFuture<void> step) {
    if (!step.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(step);
        if (!step.isFinished()) {
            loop.exec();
        }
    }
    step.waitForFinished();  // rethrows a failure
}

}  // namespace

MyApp *Startup::run(QMainWindow *window, const QString &dataDirectory) {
    // The platform's own palette tells whether the system appearance is dark; it is
    // read before our theme replaces it.
    themeNotifier().setPlatformDark(QApplication::palette().color(QPalette::Window).lightness() < 128);

    HiveService::init(dataDirectory);
    PathService::init(dataDirectory);
    SecurityService::setPasswordPrompter(std::make_shared<DialogPasswordPrompter>());
    awaitStep(SecurityService::init());
    HiveService::migratePeerIp();

    themeNotifier().setValue(ThemeNotifier::fromText(HiveService::getThemeMode()));
    localeNotifier().setValue(HiveService::getLocale());

    TailscaleService::initBindings();

    auto *app = new MyApp(window);
    app->show();

    // Background start-up: none of these is awaited, and their failures stay out of
    // the user's way.
    GoogleCalendarService::signInSilently();
    AppleSignInService::restoreSession();
    LinkPreviewService::init();
    return app;
}
