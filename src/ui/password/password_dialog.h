#pragma once

#include "ui/password/password_dialog_base.h"

class QLineEdit;
class SecurityService;

// The composer's password dialog, shown before secured text is saved or a memo with
// secured markers is opened while the key is not held: it sets up a password
// (virgin) or restores the key from the existing one (recovery). Only the button
// submits.
class PasswordDialog : public PasswordDialogBase {
    Q_OBJECT
public:
    PasswordDialog(bool isRecovery, SecurityService &security, QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    SecurityService &m_security;
    bool m_isRecovery;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirmation = nullptr;  // setup mode only
};
