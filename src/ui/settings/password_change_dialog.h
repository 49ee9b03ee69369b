#pragma once

#include "ui/password/password_dialog_base.h"

class QLineEdit;
class SecurityService;

// Changes the encryption password: the current one, the new one twice. The security
// service re-encrypts every secured memo on a worker meanwhile; the dialog stays busy
// and the window responsive. A wrong current password, or a change that fails, leaves
// the dialog open with its buttons enabled again.
class PasswordChangeDialog : public PasswordDialogBase {
    Q_OBJECT

public:
    explicit PasswordChangeDialog(SecurityService &security, QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    SecurityService &m_security;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirmation = nullptr;
};
