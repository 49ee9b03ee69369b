/*
 * Records each address, then fetches it in the background: openUrl() returns before the reply
 * arrives, and the fetch needs a running event loop.
 */
#include "support/following_url_launcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>

bool FollowingUrlLauncher::openUrl(const QUrl &url) {
    opened.append(url);
    if (refusing) {
        return false;
    }
    QNetworkRequest request(url);
    // Follows redirects except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}

bool FollowingUrlLauncher::openFile(const QString &) {
    return false;
}
