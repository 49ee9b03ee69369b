/*
 * Carries one GET through steps driven by signals. visit checks the address and resolves its host,
 * onResolved checks what came back, request sends, and onHeaders returns to visit for a redirect.
 * onReadyRead gathers the body up to the cap. Every ending goes through finish, where m_done
 * ensures that only the first one counts.
 */
#include "core/link_preview/page_fetch.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr int kMaxRedirects = 10;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The name and port as the page's own address gives them, the name in its ASCII form.
QByteArray hostHeader(const QUrl &url) {
    QString host = url.host(QUrl::FullyEncoded);
    // Only an IPv6 literal contains a colon; the brackets keep its colons apart from the one
    // before the port.
    if (host.contains(QLatin1Char(':'))) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    if (url.port() != -1) {
        host += QLatin1Char(':') + QString::number(url.port());
    }
    return host.toLatin1();
}

// IPv4 first: a host with both kinds is reached where most networks route.
QHostAddress preferredAddress(const QList<QHostAddress> &addresses) {
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            return address;
        }
    }
    // Needs a list that is not empty, which onResolved makes sure of.
    return addresses.constFirst();
}

}  // namespace

PageFetch::PageFetch(QNetworkAccessManager *network, const QUrl &url, const QByteArray &userAgent,
                     const QByteArray &accept, int timeoutMs, qint64 maxBodyBytes,
                     UrlCheck mayVisit, AddressCheck mayConnect)
    : QObject(network),
      m_network(network),
      m_userAgent(userAgent),
      m_accept(accept),
      m_mayVisit(std::move(mayVisit)),
      m_mayConnect(std::move(mayConnect)),
      m_maxBodyBytes(maxBodyBytes) {
    // One deadline covers all lookups, redirects and the body; a redirect does not restart it.
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { finish(false); });
    m_deadline->start(timeoutMs);
    // Queued, so that a fetch refused at once still finishes after its caller connected.
    QMetaObject::invokeMethod(
        this, [this, url] { visit(url); }, Qt::QueuedConnection);
}

void PageFetch::visit(const QUrl &url) {
    // Set before the check, so finalUrl names the refused address too.
    m_url = url;
    if (!m_mayVisit(url)) {
        finish(false);
        return;
    }
    const QString host = url.host();
    // A numeric host needs no lookup but goes through onResolved all the same, so that its address
    // is checked like a resolved one.
    if (QHostAddress literal; literal.setAddress(host)) {
        QHostInfo info;
        info.setAddresses({literal});
        onResolved(info);
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, &PageFetch::onResolved);
}

void PageFetch::onResolved(const QHostInfo &info) {
    // The lookup is over, so finish must not try to abort it.
    m_lookupId = -1;
    if (m_done) {
        return;
    }
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        finish(false);
        return;
    }
    // One refused address refuses the name: the next lookup might return just that one.
    for (const QHostAddress &address : addresses) {
        if (!m_mayConnect(m_url, address)) {
            finish(false);
            return;
        }
    }
    request(preferredAddress(addresses));
}

void PageFetch::request(const QHostAddress &address) {
    QUrl target = m_url;
    // Only the host is replaced; scheme, port, path and query stay those of m_url.
    target.setHost(address.toString());
    QNetworkRequest request(target);
    request.setRawHeader("Host", hostHeader(m_url));
    QString peerName = m_url.host();
    if (peerName.endsWith(QLatin1Char('.'))) {
        peerName.chop(1);  // certificates name hosts without the root dot
    }
    request.setPeerVerifyName(peerName);
    request.setRawHeader("User-Agent", m_userAgent);
    request.setRawHeader("Accept", m_accept);
    // Redirects are followed here, each through the checks; HTTP/2 would name the
    // address rather than the host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_reply = m_network->get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &PageFetch::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &PageFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &PageFetch::onFinished);
}

// Acts as soon as the headers are in, so the body of a redirect is not awaited. A redirect status
// without a Location is treated as the final response.
void PageFetch::onHeaders() {
    if (m_done) {
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = m_reply->rawHeader("Location");
    if (!isRedirect(status) || location.isEmpty()) {
        return;
    }
    QNetworkReply *old = m_reply;
    // Cleared before visit, so that a refused target or a failed lookup ends with status 0 and not
    // with that of the redirect.
    m_reply = nullptr;
    // abort() emits finished, which must not reach onFinished. The reply is deleted later because
    // this runs inside one of its own signals.
    disconnect(old, nullptr, this, nullptr);
    old->abort();
    old->deleteLater();
    // The tenth redirect is still followed, the eleventh ends the fetch.
    if (++m_redirects > kMaxRedirects) {
        finish(false);
        return;
    }
    // A relative Location is resolved against the address by name, not the numeric one that was
    // sent.
    visit(m_url.resolved(QUrl::fromEncoded(location)));
}

void PageFetch::onReadyRead() {
    if (m_done || m_reply == nullptr) {
        return;
    }
    // With a cap of 100 and 80 bytes held, 20 more are read however many wait. Room never reaches
    // 0, since a full body ends the fetch below.
    const qint64 room = m_maxBodyBytes - m_result.body.size();
    m_result.body += m_reply->read(room);
    if (m_result.body.size() >= m_maxBodyBytes) {
        // Everything a preview needs sits in the head; the rest is not worth the wait.
        finish(true);
    }
}

void PageFetch::onFinished() {
    if (m_done || m_reply == nullptr) {
        return;
    }
    // Takes the bytes still buffered. This can fill the body and finish the fetch, hence the
    // second look at m_done.
    onReadyRead();
    if (!m_done) {
        // Qt reports statuses such as 404 as errors too: the result is then incomplete but still
        // carries its status.
        finish(m_reply->error() == QNetworkReply::NoError);
    }
}

void PageFetch::finish(bool complete) {
    if (m_done) {
        return;
    }
    // Set before aborting and emitting, so that nothing they trigger can finish the fetch twice.
    m_done = true;
    m_deadline->stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
    }
    m_result.complete = complete;
    m_result.finalUrl = m_url;
    if (m_reply != nullptr) {
        m_result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_result.contentType = QString::fromLatin1(m_reply->rawHeader("Content-Type"));
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    Q_EMIT finished(m_result);
    // Deferred, because the caller may be a slot of the reply or the timer, both children of this
    // object.
    deleteLater();
}
