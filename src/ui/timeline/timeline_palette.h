#pragma once

#include <QColor>
#include <QPalette>

// Colours of the timeline derived from the widget's palette. Event blocks invert the
// theme: dark grey with light text on a light surface, light grey with dark text on a
// dark one.
struct TimelinePalette {
    QColor surface;
    QColor onSurface;
    QColor secondary;
    QColor gridLine;
    QColor blockFill;
    QColor blockText;
    QColor markerFill;
    QColor nowLine;

    static TimelinePalette from(const QPalette &palette);
};
