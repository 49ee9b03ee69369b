#pragma once

#include "ui/settings/settings_panel.h"

class AppSettings;
class MediaStorageInfo;

// The Media section: the download naming rule, the attachment directories, their
// sizes and the thumbnail cache.
class MediaPanel : public SettingsPanel {
    Q_OBJECT

public:
    explicit MediaPanel(AppSettings &settings, QWidget *parent = nullptr);

protected:
    void build() override;

private:
    void openNamingRuleSheet();
    void deleteThumbnailCache();

    AppSettings &m_settings;
    MediaStorageInfo *m_storage;
};
