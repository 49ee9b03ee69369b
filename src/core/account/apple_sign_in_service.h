#pragma once

#include <QFuture>

// The Apple account session.
class AppleSignInService {
public:
    static QFuture<void> restoreSession();
};
