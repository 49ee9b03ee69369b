#pragma once

#include <QString>

// The checks the password dialogs make before calling the security service. Lengths
// count UTF-16 code units; passwords are not trimmed.
class PasswordRules {
public:
    static constexpr int kMinLength = 4;

    // The error text for a first field that is empty or too short; empty when fine.
    static QString lengthError(const QString &password);
    // lengthError, then "Passwords do not match"; empty when the pair can be set up.
    static QString newPasswordError(const QString &password, const QString &confirmation);
};
