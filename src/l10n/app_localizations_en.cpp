/*
 * Holds the English application name and media words as compile-time string data, so a call
 * returns its text without building it from characters.
 */
#include "l10n/app_localizations_en.h"

QString AppLocalizationsEn::appTitle() const { return QStringLiteral("Tarno"); }

QString AppLocalizationsEn::mediaImage() const { return QStringLiteral("Image"); }
QString AppLocalizationsEn::mediaVideo() const { return QStringLiteral("Video"); }
QString AppLocalizationsEn::mediaAudio() const { return QStringLiteral("Audio"); }
QString AppLocalizationsEn::mediaThumbnail() const { return QStringLiteral("Thumbnail"); }

// (security texts)
