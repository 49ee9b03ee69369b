#pragma once

#include "ui/password/password_dialog_base.h"

class QLineEdit;
class SecurityService;

// Asks for the existing password before secured content is revealed: to verify it
// when biometrics were not available, or in recovery to restore the key. Any
// non-empty input is checked; a wrong one can be retried without limit. Enter submits.
class PasswordVerifyDialog : public PasswordDialogBase {
    Q_OBJECT
public:
    PasswordVerifyDialog(bool isRecovery, SecurityService &security, QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    SecurityService &m_security;
    bool m_isRecovery;
    QLineEdit *m_password = nullptr;
};
