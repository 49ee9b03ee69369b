#pragma once

#include <QColor>
#include <QPalette>

// One look of the application: monochrome, a palette per theme.
struct AppTheme {
    QPalette palette;
    QColor menuBackground;
    QColor selection;
    bool isDark = false;
};

const AppTheme &lightTheme();
const AppTheme &darkTheme();
inline const AppTheme &themeFor(bool dark) {
    return dark ? darkTheme() : lightTheme();
}
