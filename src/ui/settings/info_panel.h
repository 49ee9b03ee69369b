#pragma once

#include "ui/settings/settings_panel.h"

class FileDialogs;

// The Info section: the questions users ask about the password, the usage guide and
// the bug report, whose screenshot is picked through `fileDialogs`.
class InfoPanel : public SettingsPanel {
    Q_OBJECT

public:
    explicit InfoPanel(FileDialogs &fileDialogs, QWidget *parent = nullptr);

protected:
    void build() override;

private:
    void addFaqEntry(int index);

    FileDialogs &m_fileDialogs;
};
