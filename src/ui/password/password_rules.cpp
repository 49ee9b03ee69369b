/*
 * Both checks return the first problem as localized text, or an empty string when there is none.
 * An error in the first field is reported before a mismatch.
 */
#include "ui/password/password_rules.h"

#include "core/l10n/app_localizations.h"

QString PasswordRules::lengthError(const QString &password) {
    const AppLocalizations &texts = AppLocalizations::current();
    if (password.isEmpty()) {
        return texts.passwordErrorEmpty();
    }
    // With a minimum of 4, "abc" is refused and "abcd" passes.
    if (password.size() < kMinLength) {
        return texts.passwordErrorTooShort();
    }
    return {};
}

QString PasswordRules::newPasswordError(const QString &password, const QString &confirmation) {
    if (QString error = lengthError(password); !error.isEmpty()) {
        return error;
    }
    return password == confirmation ? QString()
                                    : AppLocalizations::current().passwordErrorMismatch();
}
