/*
 * Turns a language code into a table of texts by cutting it down to its lower-case language part
 * and matching that against English and Korean; current() swaps an unsupported language for
 * English first, so it cannot reach the fatal exit in lookup().
 */
#include "core/l10n/app_localizations.h"

#include "core/l10n/app_localizations_en.h"
#include "core/l10n/app_localizations_ko.h"
#include "core/l10n/locale_notifier.h"

#include <QtGlobal>

namespace {

// Deprecated language codes the platform still reports.
QString canonicalLanguage(const QString &code) {
    // "en_US" and "ko-KR" become "en" and "ko"; a code without a separator is only lower-cased.
    const QString lower = code.toLower().section(u'_', 0, 0).section(u'-', 0, 0);
    return lower;
}

}  // namespace

bool AppLocalizations::isSupported(const QString &languageCode) {
    const QString code = canonicalLanguage(languageCode);
    return code == u"en" || code == u"ko";
}

const AppLocalizations &AppLocalizations::lookup(const QString &languageCode) {
    // Both tables are built on the first call and shared by all callers until the program exits.
    static const AppLocalizationsEn en;
    static const AppLocalizationsKo ko;
    const QString code = canonicalLanguage(languageCode);
    if (code == u"en") {
        return en;
    }
    if (code == u"ko") {
        return ko;
    }
    qFatal("AppLocalizations: unsupported language %s", qPrintable(languageCode));
}

const AppLocalizations &lookupAppLocalizations(const QString &languageCode) {
    return AppLocalizations::lookup(languageCode);
}

const AppLocalizations &AppLocalizations::current() {
    const QString language = localeNotifier().effectiveLanguage();
    return lookup(isSupported(language) ? language : QStringLiteral("en"));
}
