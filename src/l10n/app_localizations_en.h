/*
 * Declares the English set of interface texts as overrides of the AppLocalizations getters.
 * Callers holding the base type get English wording through virtual calls, and the language code
 * tells them which set they have.
 */
#pragma once

#include "l10n/app_localizations.h"

class AppLocalizationsEn : public AppLocalizations {
public:
    // Answered inline, unlike the texts, which are only declared here.
    QString languageCode() const override { return QStringLiteral("en"); }

    QString appTitle() const override;

    QString mediaImage() const override;
    QString mediaVideo() const override;
    QString mediaAudio() const override;
    QString mediaThumbnail() const override;

    // With `override`, a getter whose name or signature no longer matches the base class fails to
    // compile, so a change has to be made in both classes.
    QString securityAuthReason() const override;
    QString passwordSetupTitle() const override;
    QString passwordSetupMessage() const override;
    QString passwordEnterHint() const override;
    QString passwordConfirmHint() const override;
    QString passwordWarning() const override;
    QString passwordSetButton() const override;
    QString passwordCancelButton() const override;
    QString passwordConfirmButton() const override;
    QString passwordReenterTitle() const override;
    QString passwordVerifyTitle() const override;
    QString passwordEnterYourHint() const override;
    QString passwordRecoveryMessage() const override;
    QString passwordEnterExistingHint() const override;
    QString passwordErrorEmpty() const override;
    QString passwordErrorTooShort() const override;
    QString passwordErrorMismatch() const override;
    QString passwordErrorIncorrect() const override;

    // (sync texts)

    // (home texts)

    // (timeline texts)
};
