#pragma once

#include "core/platform/biometrics.h"

#include <QStringList>

// Biometrics that answer as told and remember every prompt's reason.
class FakeBiometrics : public Biometrics {
public:
    QFuture<bool> isAvailable() override { return QtFuture::makeReadyFuture(available); }
    QFuture<Result> authenticate(const QString &reason) override {
        reasons.append(reason);
        return QtFuture::makeReadyFuture(result);
    }

    bool available = true;
    Result result = Result::success;
    QStringList reasons;
};
