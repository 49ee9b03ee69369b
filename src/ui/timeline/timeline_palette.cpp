/*
 * Builds the timeline's colours from a QPalette: surface and text colours are read from it, and
 * the remaining ones are fixed, most of them chosen by how light the window colour is.
 */
#include "ui/timeline/timeline_palette.h"

TimelinePalette TimelinePalette::from(const QPalette &palette) {
    TimelinePalette p;
    p.surface = palette.color(QPalette::Window);
    p.onSurface = palette.color(QPalette::WindowText);
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    const bool dark = p.surface.lightness() < 128;
    p.secondary = palette.color(QPalette::PlaceholderText);
    p.gridLine = dark ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xE3, 0xE3, 0xE3);
    p.blockFill = dark ? QColor(0xD6, 0xD6, 0xD6) : QColor(0x42, 0x42, 0x42);
    p.blockText = dark ? QColor(0x1A, 0x1A, 0x1A) : QColor(0xF5, 0xF5, 0xF5);
    p.markerFill = dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(0xF2, 0xF2, 0xF2);
    p.nowLine = QColor(0xE5, 0x39, 0x35);
    return p;
}
