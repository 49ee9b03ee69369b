/*
 * Declares the Korean variant of AppLocalizations, which reports the language code "ko" and
 * overrides the title, media and security texts.
 */
#pragma once

#include "l10n/app_localizations.h"

class AppLocalizationsKo : public AppLocalizations {
public:
    QString languageCode() const override { return QStringLiteral("ko"); }

    QString appTitle() const override;

    QString mediaImage() const override;
    QString mediaVideo() const override;
    QString mediaAudio() const override;
    QString mediaThumbnail() const override;

    // (security texts)
};
