#pragma once

#include "core/security/password_prompter.h"

class SyncService;

// Opens the password dialogs over the window of the calling screen. A screen that is
// a widget no longer shown counts as closed: nothing opens and the answer is false.
class DialogPasswordPrompter final : public PasswordPrompter {
public:
    // The offer to sync first starts a pass of `sync`.
    explicit DialogPasswordPrompter(SyncService &sync) : m_sync(sync) {}

    QFuture<bool> promptSetup(QObject *context) override;
    QFuture<bool> promptVerify(QObject *context, bool isRecovery) override;
    QFuture<void> promptSyncFirst(QObject *context) override;

private:
    SyncService &m_sync;
};
