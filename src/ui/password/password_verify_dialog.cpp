/*
 * Checks one typed password against the security service and accepts the dialog on a match. The
 * recovery flag chosen at construction sets the title and decides which service call submit()
 * makes; both calls answer with a bool, so the rest of the path is shared.
 */
#include "ui/password/password_verify_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/security/security_service.h"

#include <QLineEdit>

PasswordVerifyDialog::PasswordVerifyDialog(bool isRecovery, SecurityService &security,
                                           QWidget *parent)
    : PasswordDialogBase(isRecovery ? AppLocalizations::current().passwordReenterTitle()
                                    : AppLocalizations::current().passwordVerifyTitle(),
                         AppLocalizations::current().passwordConfirmButton(), parent),
      m_security(security),
      m_isRecovery(isRecovery) {
    m_password = addPasswordField(AppLocalizations::current().passwordEnterYourHint(),
                                  QStringLiteral("passwordField"));
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!isBusy()) {
            submit();
        }
    });
}

void PasswordVerifyDialog::submit() {
    const QString password = m_password->text();
    if (password.isEmpty()) {
        showError(AppLocalizations::current().passwordErrorEmpty());
        return;
    }
    setBusy(true);
    // Both futures mean the same here: true is a match, false a wrong password. A failed future
    // skips the handler below and ends in onFailed, which frees the buttons without an error text.
    QFuture<bool> check = m_isRecovery ? m_security.recoverWithPassword(password)
                                       : m_security.verifyPasswordAsync(password);
    check
        .then(this,
              [this](bool matched) {
                  // Checked before the result is used, since the dialog can be cancelled during
                  // the check.
                  if (isClosed()) {
                      return;
                  }
                  if (matched) {
                      accept();
                      return;
                  }
                  setBusy(false);
                  showError(AppLocalizations::current().passwordErrorIncorrect());
              })
        .onFailed(this, [this] { setBusy(false); });
}
