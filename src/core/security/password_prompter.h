#pragma once

#include <QFuture>

class QObject;

// Shows the password dialogs for SecurityService::authenticate. The UI library
// registers the implementation; services never see a widget. `context` is the calling
// screen, alive and non-null when these are called.
class PasswordPrompter {
public:
    virtual ~PasswordPrompter() = default;
    // True when a password was set up.
    virtual QFuture<bool> promptSetup(QObject *context) = 0;
    // True when the password was verified (and, in recovery, the key restored).
    virtual QFuture<bool> promptVerify(QObject *context, bool isRecovery) = 0;
    // Tells the user to sync with the other devices before setting up a password, and
    // offers to start that sync.
    virtual QFuture<void> promptSyncFirst(QObject *context) = 0;
};
