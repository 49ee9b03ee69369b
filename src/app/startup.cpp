/*
 * Brings the program up in a fixed order: platform look, storage, credentials, saved settings,
 * services, and then the window. Each step relies on the earlier ones, as the theme and language
 * are read from storage before the first screen is built. Work that need not hold up the window is
 * started last.
 */
#include "app/startup.h"

#include "app/app_theme.h"
#include "app/my_app.h"
#include "app/theme_notifier.h"
#include "l10n/locale_notifier.h"
#include "services/apple_sign_in_service.h"
#include "services/google_calendar_service.h"
#include "services/hive_service.h"
#include "services/link_preview_service.h"
#include "services/path_service.h"
#include "services/security_service.h"
#include "services/sync_service.h"
#include "services/tailnet_startup.h"
#include "services/tailscale_service.h"
#include "utils/future_waiter.h"
#include "widgets/dialog_password_prompter.h"

#include <QMainWindow>

MyApp *Startup::run(QMainWindow *window, const QString &dataDirectory) {
    themeNotifier().setPlatformDark(platformAppearanceIsDark());

    HiveService::init(dataDirectory);
    PathService::init(dataDirectory);
    // Handed over before init(), so that it is in place by the time the credentials are opened.
    SecurityService::setPasswordPrompter(std::make_shared<DialogPasswordPrompter>());
    // The credential store answers asynchronously; nothing is shown before it has.
    FutureWaiter::result(SecurityService::init());
    HiveService::migratePeerIp();

    // No MyApp is listening yet, so these two changes cause no rebuild; show() then builds the
    // screen once, with both values in place.
    themeNotifier().setValue(ThemeNotifier::fromText(HiveService::getThemeMode()));
    localeNotifier().setValue(HiveService::getLocale());

    TailscaleService::initBindings();
    SyncService::init();

    // The window becomes the parent and owns the object, so the caller must not delete the
    // returned pointer.
    auto *app = new MyApp(window);
    app->show();

    // Background start-up: none of these is awaited, and their failures stay out of
    // the user's way.
    GoogleCalendarService::signInSilently();
    AppleSignInService::restoreSession();
    LinkPreviewService::init();
    if (TailscaleService::isBound() && HiveService::getTailscaleEnabled()) {
        TailnetStartup::run();
    }
    return app;
}
