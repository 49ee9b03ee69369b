/*
 * Downloads one URL into memory and reports the outcome through a single finished signal. The
 * constructor sends the request and starts the deadline; after that, reply signals and the timer
 * drive the object. Each way of ending goes through finish(), and m_done makes later handlers
 * return without effect.
 */
#include "services/page_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr int kMaxRedirects = 10;

}  // namespace

PageFetch::PageFetch(QNetworkAccessManager *network, const QUrl &url, const QByteArray &userAgent,
                     const QByteArray &accept, int timeoutMs, qint64 maxBodyBytes,
                     RedirectCheck allowRedirect)
    : QObject(network), m_maxBodyBytes(maxBodyBytes), m_allowRedirect(std::move(allowRedirect)) {
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent);
    request.setRawHeader("Accept", accept);
    // With this policy the reply waits at each redirect until redirectAllowed is emitted, which
    // gives onRedirected() its say.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    m_reply = network->get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::readyRead, this, &PageFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::redirected, this, &PageFetch::onRedirected);
    connect(m_reply, &QNetworkReply::finished, this, &PageFetch::onFinished);

    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { finish(false); });
    // Started once and not extended by arriving data, so it limits the whole fetch, redirects
    // included.
    m_deadline->start(timeoutMs);
}

void PageFetch::onReadyRead() {
    if (m_done) {
        return;
    }
    // With a cap of 100 and 80 bytes stored, at most 20 more are read.
    const qint64 room = m_maxBodyBytes - m_result.body.size();
    m_result.body += m_reply->read(room);
    if (m_result.body.size() >= m_maxBodyBytes) {
        // Everything a preview needs sits in the head; the rest is not worth the wait.
        finish(true);
    }
}

void PageFetch::onRedirected(const QUrl &target) {
    if (m_done) {
        return;
    }
    // Resolving against the current address turns a relative target into a full URL before the
    // check sees it.
    if (m_allowRedirect(m_reply->url().resolved(target))) {
        Q_EMIT m_reply->redirectAllowed();
        return;
    }
    finish(false);
}

void PageFetch::onFinished() {
    if (m_done) {
        return;
    }
    // Collects bytes still buffered in the reply; this may reach the cap and finish the fetch by
    // itself.
    onReadyRead();
    if (!m_done) {
        finish(m_reply->error() == QNetworkReply::NoError);
    }
}

void PageFetch::finish(bool complete) {
    m_done = true;
    m_deadline->stop();
    m_result.complete = complete;
    m_result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_result.contentType = QString::fromLatin1(m_reply->rawHeader("Content-Type"));
    m_result.finalUrl = m_reply->url();
    // abort() makes the reply emit finished, so the connections are cut first. The result fields
    // are read before the abort as well.
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    Q_EMIT finished(m_result);
    // Deferred because finish() can be running inside a signal of the reply, which is a child of
    // this object.
    deleteLater();
}
