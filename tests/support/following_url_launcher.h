#pragma once

#include "core/platform/url_launcher.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

// Stands in for the browser: GETs each address it is asked to open and follows the
// redirects, as a browser does once the user consents. Files are not opened.
class FollowingUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;

    QList<QUrl> opened;
    bool refusing = false;  // fails like a system without a browser

private:
    QNetworkAccessManager m_network;
};
