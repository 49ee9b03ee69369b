#pragma once

#include "core/security/security_state.h"

#include <QObject>

// Tells screens that SecurityService changed state; they re-read state() and
// isUnlocked(). Lives on the user-interface thread.
class SecurityNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void stateChanged(SecurityState state);
    // The first failing call to the credential store since start-up.
    void credentialStoreFailed();
};
