/*
 * Collects three password fields, checks them locally and then hands the change to the security
 * service. submit() shows the first problem found and stops; only input that passes reaches
 * changePassword(). Its future ends in one of two handlers, both of which run in the dialog's
 * thread.
 */
#include "ui/settings/password_change_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/security/security_service.h"
#include "ui/password/password_rules.h"

#include <QLineEdit>

PasswordChangeDialog::PasswordChangeDialog(SecurityService &security, QWidget *parent)
    : PasswordDialogBase(AppLocalizations::current().passwordChangeTitle(),
                         AppLocalizations::current().passwordSaveButton(), parent),
      m_security(security) {
    const AppLocalizations &texts = AppLocalizations::current();
    m_current = addPasswordField(texts.passwordCurrentHint(), QStringLiteral("currentField"));
    m_new = addPasswordField(texts.passwordNewHint(), QStringLiteral("newField"));
    m_confirmation =
        addPasswordField(texts.passwordConfirmNewHint(), QStringLiteral("confirmField"));
}

void PasswordChangeDialog::submit() {
    const AppLocalizations &texts = AppLocalizations::current();
    const QString current = m_current->text();
    const QString password = m_new->text();
    if (current.isEmpty()) {
        showError(texts.passwordErrorEmpty());
        return;
    }
    if (const QString error = PasswordRules::newPasswordError(password, m_confirmation->text());
        !error.isEmpty()) {
        showError(error);
        return;
    }
    // Set before the asynchronous call starts; each handler clears it again unless the dialog was
    // closed meanwhile.
    setBusy(true);
    // A wrong current password arrives as false in then(). An exception skips then() and lands in
    // onFailed(), which shows a general message instead.
    m_security.changePassword(current, password)
        .then(this,
              [this](bool changed) {
                  if (isClosed()) {
                      return;
                  }
                  setBusy(false);
                  if (changed) {
                      accept();
                  } else {
                      showError(AppLocalizations::current().passwordErrorCurrentIncorrect());
                  }
              })
        .onFailed(this, [this] {
            if (isClosed()) {
                return;
            }
            setBusy(false);
            showError(AppLocalizations::current().passwordChangeFailed());
        });
}
