#pragma once

#include "core/platform/biometrics.h"

// Linux desktops offer no biometric or device-owner prompt that Tarno can use, so
// this reports neither as available and the password dialog is always the way in.
class LinuxBiometrics final : public Biometrics {
public:
    QFuture<bool> isAvailable() override;
    QFuture<Result> authenticate(const QString &reason) override;
};
