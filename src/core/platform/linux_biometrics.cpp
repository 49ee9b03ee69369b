/*
 * Both calls answer at once with an already finished future, so neither ever waits.
 */
#include "core/platform/linux_biometrics.h"

QFuture<bool> LinuxBiometrics::isAvailable() {
    return QtFuture::makeReadyFuture(false);
}

QFuture<Biometrics::Result> LinuxBiometrics::authenticate(const QString &) {
    return QtFuture::makeReadyFuture(Result::unavailable);
}
