#pragma once

#include "ui/media/side_panel_content.h"

#include <QSize>
#include <QString>

#include <optional>

class QMainWindow;

// Saves a PNG of `window` once its first frames are drawn, then quits the application.
// Used to look at screens without a person at the machine.
class Screenshot {
public:
    struct View {
        bool timelinePage = false;
        bool monthCalendar = false;
        // The search screen with this query's results, when not empty.
        QString searchQuery;
        // An attachment shown in its viewer over the window, or in the side panel.
        std::optional<SidePanelContent> open = {};
        bool openInSidePanel = false;
        // The settings screen at this section (OptionsScreen::Section).
        std::optional<int> settingsSection = {};
        // The object name of a button in that section to press, opening its dialog.
        QString settingsButton = {};
    };
    static void takeWhenDrawn(QMainWindow *window, const QString &path, View view);
    // "1280x800" → 1280 × 800; an invalid size for anything else.
    static QSize parseSize(const QString &text);
};
