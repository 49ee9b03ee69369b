#include "core/account/apple_sign_in_service.h"

#include <QFuture>

// TODO: restore the stored Apple session once account sign-in lands.
QFuture<void> AppleSignInService::restoreSession() {
    return QtFuture::makeReadyFuture();
}
