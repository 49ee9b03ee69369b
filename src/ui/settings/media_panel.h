#pragma once

#include "ui/settings/settings_panel.h"

class AppSettings;
class MediaStorageInfo;
class PathService;

// The Media section: the download naming rule, the attachment directories, their
// sizes and the thumbnail cache.
class MediaPanel : public SettingsPanel {
    Q_OBJECT

public:
    MediaPanel(AppSettings &settings, const PathService &tree, QWidget *parent = nullptr);

protected:
    void build() override;

private:
    void openNamingRuleSheet();
    void deleteThumbnailCache();

    AppSettings &m_settings;
    const PathService &m_tree;
    MediaStorageInfo *m_storage;
};
