#pragma once

#include "ui/password/password_dialog_base.h"

class QLineEdit;

// Sets up the encryption password before secured content is first revealed. Enter in
// the confirmation field submits.
class PasswordSetupDialog : public PasswordDialogBase {
    Q_OBJECT
public:
    explicit PasswordSetupDialog(QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirmation = nullptr;
};
