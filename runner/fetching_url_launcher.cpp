/*
 * Fetches http and https addresses itself and leaves other schemes to the base class.
 */
#include "fetching_url_launcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>

bool FetchingUrlLauncher::openUrl(const QUrl &url) {
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        return DesktopUrlLauncher::openUrl(url);
    }
    QNetworkRequest request(url);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    // The reply frees itself; true only means the request was started.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}
