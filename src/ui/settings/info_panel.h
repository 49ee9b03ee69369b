#pragma once

#include "ui/settings/settings_panel.h"

// The Info section: the questions users ask about the password, the usage guide and
// the bug report.
class InfoPanel : public SettingsPanel {
    Q_OBJECT

public:
    explicit InfoPanel(QWidget *parent = nullptr);

protected:
    void build() override;

private:
    void addFaqEntry(int index);
};
