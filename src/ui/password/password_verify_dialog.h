#pragma once

#include "ui/password/password_dialog_base.h"

class QLineEdit;

// Asks for the existing password before secured content is revealed: to verify it
// when biometrics were not available, or in recovery to restore the key. Any
// non-empty input is checked; a wrong one can be retried without limit. Enter submits.
class PasswordVerifyDialog : public PasswordDialogBase {
    Q_OBJECT
public:
    PasswordVerifyDialog(bool isRecovery, QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    bool m_isRecovery;
    QLineEdit *m_password = nullptr;
};
