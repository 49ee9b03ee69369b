#pragma once

#include "core/platform/url_launcher.h"

// Opens addresses and files through the desktop's default applications.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
};
