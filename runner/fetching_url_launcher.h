#pragma once

#include "desktop_url_launcher.h"

#include <QNetworkAccessManager>

// For tests of sign-in flows: opens a web address by fetching it and following its
// redirects, as a browser does once the user has consented; no page is shown. Files
// still open in the desktop's default applications.
class FetchingUrlLauncher : public DesktopUrlLauncher {
public:
    bool openUrl(const QUrl &url) override;

private:
    QNetworkAccessManager m_network;
};
