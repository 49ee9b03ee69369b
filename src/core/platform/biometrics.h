/*
 * Abstract interface that answers through futures and keeps a cancelled prompt apart from a failed
 * or unavailable one.
 */
#pragma once

#include <QFuture>
#include <QString>

// Local biometric or device-owner authentication.
class Biometrics {
public:
    enum class Result { success, failed, cancelled, unavailable };

    virtual ~Biometrics() = default;
    virtual QFuture<bool> isAvailable() = 0;
    virtual QFuture<Result> authenticate(const QString &reason) = 0;
};
