#include "l10n/app_localizations_ko.h"

QString AppLocalizationsKo::appTitle() const { return QStringLiteral("Tarno"); }

QString AppLocalizationsKo::mediaImage() const { return QStringLiteral("이미지"); }
QString AppLocalizationsKo::mediaVideo() const { return QStringLiteral("동영상"); }
QString AppLocalizationsKo::mediaAudio() const { return QStringLiteral("오디오"); }
QString AppLocalizationsKo::mediaThumbnail() const { return QStringLiteral("썸네일"); }

// (security texts)
