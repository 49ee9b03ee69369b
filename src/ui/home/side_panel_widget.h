#pragma once

#include "ui/media/side_panel_content.h"

#include <QWidget>

class MediaServices;
class MemoCommands;
class PlatformPlugins;

// The right-hand panel of a wide home screen: one medium or document beside the day,
// framed by a 1-pixel line on its left edge.
class SidePanelWidget : public QWidget {
    Q_OBJECT

public:
    // `media` serves the viewers; without it the panel offers to open the file outside. A
    // document is saved through `commands`.
    SidePanelWidget(SidePanelContent content, MediaServices *media, MemoCommands &commands,
                    PlatformPlugins &platform, QWidget *parent = nullptr);

    const SidePanelContent &content() const { return m_content; }

Q_SIGNALS:
    void closeRequested();
    // The shown document was saved (markdown editor).
    void saved();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlatformPlugins &m_platform;
    SidePanelContent m_content;
};
