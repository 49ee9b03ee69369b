#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// What Sign in with Apple hands over. Apple gives the e-mail address and the name only
// at the first sign-in of an account.
struct AppleIdCredential {
    QString userId;
    std::optional<QString> email;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
};

// The platform's Sign in with Apple, asking for the e-mail address and the full name.
// Fails with PlatformError when the user cancels or the platform has no such service.
class AppleIdProvider {
public:
    virtual ~AppleIdProvider() = default;
    virtual QFuture<AppleIdCredential> requestCredential() = 0;
};
