/*
 * Collects a new password twice and hands it to the security service once the pair passes the
 * local checks. Both the confirming button and Enter end in submit(), which keeps the dialog busy
 * until the service's future resolves.
 */
#include "ui/password/password_setup_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/security/security_service.h"
#include "ui/password/password_rules.h"

#include <QLineEdit>

PasswordSetupDialog::PasswordSetupDialog(SecurityService &security, QWidget *parent)
    : PasswordDialogBase(AppLocalizations::current().passwordSetupTitle(),
                         AppLocalizations::current().passwordSetButton(), parent),
      m_security(security) {
    const AppLocalizations &texts = AppLocalizations::current();
    addMessage(texts.passwordSetupMessage());
    m_password = addPasswordField(texts.passwordEnterHint(), QStringLiteral("passwordField"));
    m_confirmation = addPasswordField(texts.passwordConfirmHint(), QStringLiteral("confirmField"));
    addWarning(false);
    // Enter in the first field goes on to the confirmation, which submits.
    connect(m_password, &QLineEdit::returnPressed, m_confirmation, qOverload<>(&QWidget::setFocus));
    connect(m_confirmation, &QLineEdit::returnPressed, this, [this] {
        // Enter still reaches the field while busy, because setBusy() disables the buttons and not
        // the fields; without this test a second setup could start.
        if (!isBusy()) {
            submit();
        }
    });
}

void PasswordSetupDialog::submit() {
    const QString password = m_password->text();
    if (const QString error = PasswordRules::newPasswordError(password, m_confirmation->text());
        !error.isEmpty()) {
        showError(error);
        return;
    }
    setBusy(true);
    m_security.setupPassword(password)
        .then(this,
              [this] {
                  // The user may have closed the dialog during the setup, and a late success must
                  // not accept it then.
                  if (!isClosed()) {
                      accept();
                  }
              })
        .onFailed(this, [this] { setBusy(false); });
}
