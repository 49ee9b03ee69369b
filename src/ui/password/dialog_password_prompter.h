#pragma once

#include "core/security/password_prompter.h"

class SecurityService;
class SyncService;

// Opens the password dialogs over the window of the calling screen. A screen that is
// a widget no longer shown counts as closed: nothing opens and the answer is false.
// The dialogs work with `security`, which registers this prompter.
class DialogPasswordPrompter final : public PasswordPrompter {
public:
    // The offer to sync first starts a pass of `sync`.
    DialogPasswordPrompter(SecurityService &security, SyncService &sync)
        : m_security(security), m_sync(sync) {}

    QFuture<bool> promptSetup(QObject *context) override;
    QFuture<bool> promptVerify(QObject *context, bool isRecovery) override;
    QFuture<void> promptSyncFirst(QObject *context) override;

private:
    SecurityService &m_security;
    SyncService &m_sync;
};
