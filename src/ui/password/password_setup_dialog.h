#pragma once

#include "ui/password/password_dialog_base.h"

class QLineEdit;
class SecurityService;

// Sets up the encryption password before secured content is first revealed. Enter in
// the confirmation field submits.
class PasswordSetupDialog : public PasswordDialogBase {
    Q_OBJECT
public:
    explicit PasswordSetupDialog(SecurityService &security, QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    SecurityService &m_security;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirmation = nullptr;
};
