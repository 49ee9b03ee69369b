/*
 * Holds the theme mode and the platform's appearance, and works out from both whether the look is
 * dark. Everyone shares the single object behind themeNotifier(), and its setters emit changed()
 * only after storing a value that differs.
 */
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
    // With a fixed mode the platform's appearance has no effect, but it is kept for a later switch
    // to system.
    if (m_value == ThemeMode::system) {
        Q_EMIT changed();
    }
}

ThemeMode ThemeNotifier::fromText(const QString &text) {
    if (text == u"light") {
        return ThemeMode::light;
    }
    if (text == u"dark") {
        return ThemeMode::dark;
    }
    return ThemeMode::system;
}

QString ThemeNotifier::toText(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light:
            return QStringLiteral("light");
        case ThemeMode::dark:
            return QStringLiteral("dark");
        case ThemeMode::system:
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
    return n.value() == ThemeMode::dark || (n.value() == ThemeMode::system && n.platformDark());
}

void toggleTheme(AppSettings &settings) {
    // Leaves system mode: under a dark platform, system becomes light.
    const ThemeMode next = isDarkMode() ? ThemeMode::light : ThemeMode::dark;
    themeNotifier().setValue(next);
    settings.setThemeMode(ThemeNotifier::toText(next));
}
