#include "ui/common/theme_notifier.h"

#include "core/settings/app_settings.h"

void ThemeNotifier::setValue(ThemeMode mode) {
    if (mode == m_value) {
        return;
    }
    m_value = mode;
    Q_EMIT changed();
}

void ThemeNotifier::setPlatformDark(bool dark) {
    if (dark == m_platformDark) {
        return;
    }
    m_platformDark = dark;
    if (m_value == ThemeMode::System) {
        Q_EMIT changed();
    }
}

ThemeMode ThemeNotifier::fromText(const QString &text) {
    if (text == u"light") {
        return ThemeMode::Light;
    }
    if (text == u"dark") {
        return ThemeMode::Dark;
    }
    return ThemeMode::System;
}

QString ThemeNotifier::toText(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::Light:
            return QStringLiteral("light");
        case ThemeMode::Dark:
            return QStringLiteral("dark");
        case ThemeMode::System:
            break;
    }
    return QStringLiteral("system");
}

ThemeNotifier &themeNotifier() {
    static ThemeNotifier notifier;
    return notifier;
}

bool isDarkMode() {
    const ThemeNotifier &n = themeNotifier();
    return n.value() == ThemeMode::Dark || (n.value() == ThemeMode::System && n.platformDark());
}

void toggleTheme() {
    const ThemeMode next = isDarkMode() ? ThemeMode::Light : ThemeMode::Dark;
    themeNotifier().setValue(next);
    AppSettings::setThemeMode(ThemeNotifier::toText(next));
}
