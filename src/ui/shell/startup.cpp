#include "ui/shell/startup.h"

#include "core/account/apple_sign_in_service.h"
#include "core/calendar/calendar_session.h"
#include "core/common/future_waiter.h"
#include "core/journal/hive_service.h"
#include "core/l10n/locale_notifier.h"
#include "core/link_preview/link_preview_service.h"
#include "core/platform/path_service.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/sync/sync_service.h"
#include "core/sync/tailnet_sync_coordinator.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailnet_startup.h"
#include "core/tailnet/tailscale_service.h"
#include "ui/common/theme_notifier.h"
#include "ui/password/dialog_password_prompter.h"
#include "ui/shell/app_theme.h"
#include "ui/shell/my_app.h"

#include <QMainWindow>

MyApp *Startup::run(QMainWindow *window, const QString &dataDirectory) {
    themeNotifier().setPlatformDark(platformAppearanceIsDark());

    HiveService::init(dataDirectory);
    PathService::init(dataDirectory);
    SecurityService::setPasswordPrompter(std::make_shared<DialogPasswordPrompter>());
    SecurityService::setUnsyncedPeersCheck(&PeerDirectory::hasOnlyUnsyncedPeers);
    // The credential store answers asynchronously; nothing is shown before it has.
    FutureWaiter::result(SecurityService::init());
    PeerDirectory::migratePeerIp();

    themeNotifier().setValue(ThemeNotifier::fromText(AppSettings::getThemeMode()));
    localeNotifier().setValue(AppSettings::getLocale());

    TailscaleService::initBindings();
    SyncService::init();
    TailnetSyncCoordinator::init();

    auto *app = new MyApp(window);
    app->show();

    // Background start-up: none of these is awaited, and their failures stay out of
    // the user's way.
    app->calendar().googleCalendar().signInSilently();
    app->appleAccount().restoreSession();
    LinkPreviewService::init();
    if (TailscaleService::isBound() && AppSettings::getTailscaleEnabled()) {
        TailnetStartup::run();
    }
    return app;
}
