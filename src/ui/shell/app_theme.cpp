/*
 * Supplies the light and the dark look and finds out which of the two the platform is using. Both
 * looks come from build(), which picks each colour by one flag and fills a palette and a style
 * sheet with them. Each theme is made at its first use and then shared by reference.
 * platformAppearanceIsDark() does not use the themes; it swaps the application palette for a
 * moment to read the platform's.
 */
#include "ui/shell/app_theme.h"

#include <QApplication>

namespace {

AppTheme build(bool dark) {
    AppTheme t;
    t.isDark = dark;
    // A reference, so the colours set below land in the returned theme.
    QPalette &p = t.palette;
    const QColor primary = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor surface = dark ? QColor(0x1A, 0x1A, 0x1A) : QColor(Qt::white);
    const QColor background = dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white);
    t.menuBackground = dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(Qt::white);
    t.selection = dark ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xDD, 0xDD, 0xDD);
    t.focus = dark ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x1A, 0x73, 0xE8);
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
    // Setting a role without a group writes it for the disabled state as well, so these three must
    // come after the general colours or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondaryText);

    const QColor handle = dark ? QColor(0x5A, 0x5A, 0x5A) : QColor(0xC4, 0xC4, 0xC4);
    const QColor handleHover = dark ? QColor(0x7A, 0x7A, 0x7A) : QColor(0x9E, 0x9E, 0x9E);
    const QColor line = dark ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xE0, 0xE0, 0xE0);
    // Popups lie over the page: their edge must show against it in both looks.
    const QColor popupEdge = dark ? QColor(0x6A, 0x6A, 0x6A) : QColor(0xBD, 0xBD, 0xBD);
    // The seven colours are filled in by position, %1 to %7, though %7 appears in the text before
    // %5; a new colour belongs at the end of the arguments. A scroll bar 10px wide less margins of
    // 2px on both sides leaves a 6px handle, which the 3px radius gives round ends.
    t.styleSheet =
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
            "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }"
            "QScrollBar::handle { background: %1; border-radius: 3px; margin: 2px; }"
            "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
            "QScrollBar::handle:vertical { min-height: 32px; }"
            "QScrollBar::handle:horizontal { min-width: 32px; }"
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
            "QMenu { background: %3; border: 1px solid %7; border-radius: 6px; padding: 4px; }"
            "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 4px; }"
            "QMenu::item:selected { background: %5; }"
            "QMenu::item:disabled { color: %6; }"
            "QMenu::separator { height: 1px; background: %4; margin: 4px 8px; }")
            .arg(handle.name(), handleHover.name(), t.menuBackground.name(), line.name(),
                 t.selection.name(), secondaryText.name(), popupEdge.name());
    return t;
}

}  // namespace

// Built once, at the first call; the reference stays valid until the program ends.
const AppTheme &lightTheme() {
    static const AppTheme theme = build(false);
    return theme;
}

const AppTheme &darkTheme() {
    static const AppTheme theme = build(true);
    return theme;
}

// Setting the palette acts on the whole application, so widgets can be told of a palette change by
// either of the two calls. Code that reacts to such a change by calling this again could go round
// in circles.
bool platformAppearanceIsDark() {
    const QPalette ours = QApplication::palette();
    // A palette that sets no role takes every colour from the platform's.
    QPalette none;
    none.setResolveMask(0);
    QApplication::setPalette(none);
    // Lightness runs from 0 to 255 and is split in the middle: a window of #1A1A1A has 26 and
    // counts as dark, white has 255 and does not. It must be read before our palette is put back.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    QApplication::setPalette(ours);
    return dark;
}
