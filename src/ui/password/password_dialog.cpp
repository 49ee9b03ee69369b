/*
 * Fills the base dialog with one field for recovery or two for setup, and runs the matching
 * security service operation on submit. Input is checked locally first; after that the dialog is
 * busy until the service's future completes. Success accepts the dialog, and a password that does
 * not match leaves it open for another try.
 */
#include "ui/password/password_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/security/security_service.h"
#include "ui/password/password_rules.h"

#include <QLineEdit>

PasswordDialog::PasswordDialog(bool isRecovery, SecurityService &security, QWidget *parent)
    : PasswordDialogBase(isRecovery ? AppLocalizations::current().passwordReenterTitle()
                                    : AppLocalizations::current().passwordSetupTitle(),
                         isRecovery ? AppLocalizations::current().passwordConfirmButton()
                                    : AppLocalizations::current().passwordSetButton(),
                         parent),
      m_security(security),
      m_isRecovery(isRecovery) {
    const AppLocalizations &texts = AppLocalizations::current();
    if (isRecovery) {
        addMessage(texts.passwordRecoveryMessage());
        m_password =
            addPasswordField(texts.passwordEnterExistingHint(), QStringLiteral("passwordField"));
        // m_confirmation stays null in recovery mode, so code shared by both modes must not touch
        // it.
        return;
    }
    addMessage(texts.passwordSetupMessage());
    addWarning(true);
    m_password = addPasswordField(texts.passwordEnterHint(), QStringLiteral("passwordField"));
    m_confirmation = addPasswordField(texts.passwordConfirmHint(), QStringLiteral("confirmField"));
}

void PasswordDialog::submit() {
    const QString password = m_password->text();
    const QString error = m_isRecovery
                              ? PasswordRules::lengthError(password)
                              : PasswordRules::newPasswordError(password, m_confirmation->text());
    // The rules report success as an empty string, so input they reject never reaches the service.
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    // Set before the call, so a second click cannot start the operation again while it runs.
    setBusy(true);
    if (m_isRecovery) {
        m_security.recoverWithPassword(password)
            .then(this,
                  [this](bool matched) {
                      // The dialog can be closed while the service works. Passing `this` as
                      // context drops the callback once the dialog is destroyed; this check covers
                      // the time between closing and destruction.
                      if (isClosed()) {
                          return;
                      }
                      setBusy(false);
                      if (matched) {
                          accept();
                      } else {
                          // The dialog is no longer busy here, so the user can correct the
                          // password and submit again.
                          showError(AppLocalizations::current().passwordErrorIncorrect());
                      }
                  })
            .onFailed(this, [this] { setBusy(false); });
        return;
    }
    m_security.setupPassword(password)
        .then(this,
              [this] {
                  if (isClosed()) {
                      return;
                  }
                  setBusy(false);
                  accept();
              })
        .onFailed(this, [this] { setBusy(false); });
}
