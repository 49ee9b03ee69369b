#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// The signed-in Google account as the device registry needs it. The calendar sign-in
// registers the real one (TailscaleAuthService::setGoogleAccount); tests register fakes.
// Used on the user-interface thread.
class GoogleAccount {
public:
    virtual ~GoogleAccount() = default;

    virtual bool isSignedIn() const = 0;
    // Restores an earlier sign-in without showing anything; true when signed in after.
    virtual QFuture<bool> signInSilently() = 0;
    // The account's stable id; none when not signed in.
    virtual std::optional<QString> accountId() const = 0;
    // The ID token among the account's authentication tokens; none or empty when the
    // account has none.
    virtual QFuture<std::optional<QString>> idToken() = 0;
};
