/*
 * Holds one optional language choice for the whole program and signals when it changes; with no
 * choice set, the language is worked out from the system on each call.
 */
#include "core/l10n/locale_notifier.h"

#include <QLocale>

void LocaleNotifier::setValue(const std::optional<QString> &value) {
    if (value == m_value) {
        return;
    }
    // Stored before the signal, so directly connected slots already read the new choice.
    m_value = value;
    Q_EMIT changed();
}

QString LocaleNotifier::systemLanguage() {
    return languageFor(QLocale::system().uiLanguages());
}

QString LocaleNotifier::languageFor(const QStringList &preferredLanguages) {
    // Only the first preference counts: English is the fallback for anything else.
    const QString first = preferredLanguages.isEmpty() ? QString() : preferredLanguages.first();
    return first.startsWith(u"ko") ? QStringLiteral("ko") : QStringLiteral("en");
}

QString LocaleNotifier::effectiveLanguage() const {
    return m_value ? *m_value : systemLanguage();
}

LocaleNotifier &localeNotifier() {
    static LocaleNotifier notifier;
    return notifier;
}
