#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// One look of the application: monochrome, a palette per theme.
struct AppTheme {
    QPalette palette;
    QColor menuBackground;
    QColor selection;
    // The keyboard focus ring: an accent that stands out from every surface.
    QColor focus;
    // Application-wide style: slim scroll bars without arrow buttons, flat menus.
    QString styleSheet;
    bool isDark = false;
};

const AppTheme &lightTheme();
const AppTheme &darkTheme();
inline const AppTheme &themeFor(bool dark) {
    return dark ? darkTheme() : lightTheme();
}

// Whether the platform's own palette is a dark one. Qt 6.4 reports no colour scheme, and
// the application palette is ours once a theme is applied, so ours is taken off for
// the reading and put back.
bool platformAppearanceIsDark();
