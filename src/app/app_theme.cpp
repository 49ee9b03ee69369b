/*
 * Builds the light and dark looks and finds out which of the two the platform is using. Both
 * themes come from build(); each is made on first use and kept until the program ends, so the
 * returned references stay valid. Finding the platform's look means swapping the application
 * palette for a moment, so a QApplication must exist by then.
 */
#include "app/app_theme.h"

#include <QApplication>

namespace {

AppTheme build(bool dark) {
    AppTheme t;
    t.isDark = dark;
    QPalette &p = t.palette;
    const QColor primary = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor surface = dark ? QColor(0x1A, 0x1A, 0x1A) : QColor(Qt::white);
    const QColor background = dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white);
    t.menuBackground = dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(Qt::white);
    t.selection = dark ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xDD, 0xDD, 0xDD);
    const QColor secondaryText = dark ? QColor(0x9E, 0x9E, 0x9E) : QColor(0x75, 0x75, 0x75);

    p.setColor(QPalette::Window, dark ? surface : background);
    p.setColor(QPalette::WindowText, primary);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, dark ? QColor(0x22, 0x22, 0x22) : QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::Text, primary);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, primary);
    p.setColor(QPalette::BrightText, dark ? QColor(Qt::black) : QColor(Qt::white));
    p.setColor(QPalette::Highlight, t.selection);
    p.setColor(QPalette::HighlightedText, primary);
    p.setColor(QPalette::ToolTipBase, t.menuBackground);
    p.setColor(QPalette::ToolTipText, primary);
    p.setColor(QPalette::PlaceholderText, secondaryText);
    p.setColor(QPalette::Link, primary);
    // These come after the general colours because setColor() without a group writes every group,
    // and would overwrite the disabled entries if it ran later.
    p.setColor(QPalette::Disabled, QPalette::Text, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondaryText);
    return t;
}

}  // namespace

const AppTheme &lightTheme() {
    static const AppTheme theme = build(false);
    return theme;
}

const AppTheme &darkTheme() {
    static const AppTheme theme = build(true);
    return theme;
}

bool platformAppearanceIsDark() {
    // Kept so that it can be put back: while the program's own palette is in force, its window
    // colour would tell of the program's theme and not of the platform's.
    const QPalette ours = QApplication::palette();
    // A palette that sets no role takes every colour from the platform's.
    QPalette none;
    none.setResolveMask(0);
    QApplication::setPalette(none);
    // Lightness runs from 0 to 255 and is split in the middle: a window of 0x1A1A1A has 26 and
    // counts as dark, a white one has 255 and does not.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    QApplication::setPalette(ours);
    return dark;
}
