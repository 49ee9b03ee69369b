/*
 * Fills one scrolling settings column with headers, tiles and check boxes, and opens the dialogs
 * and pages they lead to. build() reads the current locale, detection settings and security state,
 * so the rows are a snapshot; the security signals, an accepted language dialog and a successful
 * password dialog each lead to rebuild(), which drops the rows and calls build() again. The check
 * boxes write straight to the settings and need no rebuild. The password and cache steps finish
 * after their click handler has returned, so their callbacks hold a QPointer to the panel.
 */
#include "ui/settings/more_panel.h"

#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher.h"
#include "core/security/security_notifier.h"
#include "core/security/security_service.h"
#include "core/settings/api_config.h"
#include "core/settings/app_cache_service.h"
#include "core/settings/app_settings.h"
#include "ui/common/transient_notice.h"
#include "ui/password/password_dialog.h"
#include "ui/settings/confirmation_dialog.h"
#include "ui/settings/language_dialog.h"
#include "ui/settings/licenses_dialog.h"
#include "ui/settings/password_change_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

// rebuild() reaches this class's build() through a virtual call, which works here because the base
// and the reference members are already set up when the body runs. Both security signals go
// through later(), so the rows are replaced from the event loop and not inside the signal's
// emission.
MorePanel::MorePanel(AppSettings &settings, SecurityService &security, PlatformPlugins &platform,
                     QWidget *parent)
    : SettingsPanel(parent), m_platform(platform), m_settings(settings), m_security(security) {
    setObjectName(QStringLiteral("morePanel"));
    connect(m_security.notifier(), &SecurityNotifier::stateChanged, this,
            [this] { later([this] { rebuild(); }); });
    connect(m_security.notifier(), &SecurityNotifier::credentialStoreFailed, this,
            [this] { later([this] { rebuild(); }); });
    rebuild();
}

// Being valid is not enough: a file: address parses but stops at the scheme test. QUrl keeps
// schemes in lower case, so an address written with HTTPS in capitals still passes.
void MorePanel::openLegalPage(UrlLauncher &launcher, const QUrl &url) {
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        return;
    }
    launcher.openUrl(url);
}

void MorePanel::build() {
    const AppLocalizations &texts = AppLocalizations::current();
    addHeader(texts.settingsLanguage());
    addTile(QStringLiteral("languageTile"), LineIcons::Kind::language, texts.settingsLanguage(),
            LanguageDialog::labelFor(m_settings.getLocale()), [this] {
                auto *dialog = new LanguageDialog(m_settings, this);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                // The tile's subtitle is the locale's label as read at build time, so it stays
                // outdated until the rows are built again. A cancelled dialog emits no accepted()
                // and leaves them alone.
                connect(dialog, &QDialog::accepted, this, [this] { later([this] { rebuild(); }); });
                dialog->open();
            });

    addHeader(texts.settingsSensitiveHeader());
    addDetectionSwitches();

    addHeader(texts.settingsSecurity());
    addSecurityTile();

    addHeader(texts.settingsAppInfo());
    addTile(QStringLiteral("clearCacheTile"), LineIcons::Kind::remove, texts.settingsClearCache(),
            texts.settingsClearCacheSubtitle(), [this] { clearAppCache(); });
    addTile(QStringLiteral("licensesTile"), LineIcons::Kind::article, texts.settingsLicenses(),
            texts.settingsLicensesSubtitle(), [this] {
                auto *dialog = new LicensesDialog(this);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            });

    addHeader(texts.settingsLegal());
    addTile(QStringLiteral("privacyTile"), LineIcons::Kind::shield, texts.settingsPrivacy(), {},
            [this] { openLegalPage(m_platform.urlLauncher(), ApiConfig::privacyPolicyUrl()); });
    addTile(QStringLiteral("termsTile"), LineIcons::Kind::document, texts.settingsTerms(), {},
            [this] { openLegalPage(m_platform.urlLauncher(), ApiConfig::termsOfServiceUrl()); });
}

void MorePanel::addDetectionSwitches() {
    const AppLocalizations &texts = AppLocalizations::current();
    // Runs parallel to kDetectionTypes: index 1 pairs the card number label with "cardNumber" and
    // gives the box the name "sensitive_cardNumber". A new type needs its label at the same
    // position, since labels.at(i) must exist for each index of the loop.
    const QStringList labels = {texts.sensitiveNationalId(), texts.sensitiveCardNumber(),
                                texts.sensitiveBankAccount(), texts.sensitivePhone(),
                                texts.sensitiveEmail()};
    for (qsizetype i = 0; i < kDetectionTypes.size(); ++i) {
        const QString type = kDetectionTypes.at(i);
        // In a row indented like the tiles' icons.
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 2, 12, 2);
        auto *toggle = new QCheckBox(labels.at(i), row);
        toggle->setObjectName(QStringLiteral("sensitive_") + type);
        // Set before the connection below, so showing the stored value does not write it back to
        // the settings.
        toggle->setChecked(m_settings.getSensitiveDetection(type));
        connect(toggle, &QCheckBox::toggled, this,
                [this, type](bool on) { m_settings.setSensitiveDetection(type, on); });
        line->addWidget(toggle);
        addWidget(row);
    }
}

// The tile has the same object name in both states; only its texts differ. They follow the state
// at build time, while openPasswordDialog() checks the state again at the click, so the dialog
// fits the service even if the rows are not yet rebuilt.
void MorePanel::addSecurityTile() {
    const AppLocalizations &texts = AppLocalizations::current();
    if (m_security.isUnlocked()) {
        addTile(QStringLiteral("passwordTile"), LineIcons::Kind::lock,
                texts.settingsChangePassword(), texts.settingsChangePasswordSubtitle(),
                [this] { openPasswordDialog(); });
    } else {
        addTile(QStringLiteral("passwordTile"), LineIcons::Kind::lock, texts.passwordSetButton(),
                texts.settingsSetPasswordSubtitle(), [this] { openPasswordDialog(); });
    }
    if (m_security.hasCredentialStoreFailed()) {
        auto *note = new QLabel(texts.homeNoKeyring());
        note->setObjectName(QStringLiteral("noKeyringNote"));
        note->setWordWrap(true);
        note->setContentsMargins(12, 4, 12, 4);
        note->setForegroundRole(QPalette::PlaceholderText);
        addWidget(note);
    }
}

void MorePanel::openPasswordDialog() {
    PasswordDialogBase *dialog = nullptr;
    if (m_security.isUnlocked()) {
        dialog = new PasswordChangeDialog(m_security, this);
    } else {
        // With password data but no key, a new password would make every secured memo
        // unreadable: the existing one restores the key instead.
        dialog =
            new PasswordDialog(m_security.state() == SecurityState::recovery, m_security, this);
    }
    // Read before the dialog opens, because a successful dialog can move the service out of
    // recovery, and the callback must know how it started.
    const bool restoring = m_security.state() == SecurityState::recovery;
    const QPointer<MorePanel> panel(this);
    // A result of false leaves the panel as it is. Otherwise the rows are built again, but the
    // notice about a changed password appears only if the dialog did not start in recovery, where
    // the existing password was entered and none was changed.
    whenFinished(dialog->openAsync(), this, [panel, restoring](QFuture<bool> done) {
        if (!panel || !done.result()) {
            return;
        }
        if (!restoring) {
            TransientNotice::show(panel, AppLocalizations::current().passwordChanged());
        }
        panel->rebuild();
    });
}

// Runs in two steps after the click: the confirmation's callback starts the clearing, and the
// future's callback reports how it ended. Nothing is deleted before the user confirms.
void MorePanel::clearAppCache() {
    const AppLocalizations &texts = AppLocalizations::current();
    auto *dialog =
        new ConfirmationDialog(texts.settingsClearCache(), texts.settingsClearCacheMessage(),
                               texts.settingsDelete(), this);
    const QPointer<MorePanel> panel(this);
    dialog->ask([panel] {
        // Only while the screen is still shown.
        if (!panel || !panel->isVisible()) {
            return;
        }
        whenFinished(AppCacheService::clearAppCache(panel->m_platform.directories()), panel,
                     [panel](QFuture<void> done) {
                         const AppLocalizations &t = AppLocalizations::current();
                         try {
                             // A void future has no result to read, so this call is what rethrows
                             // an exception stored by the clearing; without it a failure would be
                             // reported as success.
                             done.waitForFinished();
                             TransientNotice::show(panel, t.settingsCacheCleared());
                         } catch (...) {
                             TransientNotice::show(panel, t.settingsCacheDeleteFailed());
                         }
                     });
    });
}
