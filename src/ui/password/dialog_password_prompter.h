#pragma once

#include "core/security/password_prompter.h"

// Opens the password dialogs over the window of the calling screen. A screen that is
// a widget no longer shown counts as closed: nothing opens and the answer is false.
class DialogPasswordPrompter final : public PasswordPrompter {
public:
    QFuture<bool> promptSetup(QObject *context) override;
    QFuture<bool> promptVerify(QObject *context, bool isRecovery) override;
    QFuture<void> promptSyncFirst(QObject *context) override;
};
