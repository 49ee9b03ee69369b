#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QHostInfo;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One GET of a web page or its preview image for a link preview, with a deadline, a
// cap on the body and a say over every address it goes to. Each host name is resolved
// here and the request goes to the address that was checked, carrying the name in the
// Host header and as the TLS peer name, so that no second lookup can lead elsewhere.
// Deletes itself after emitting finished.
class PageFetch : public QObject {
    Q_OBJECT
public:
    struct Result {
        int status = 0;         // HTTP status of the last response; 0 when none came
        bool complete = false;  // the body arrived whole, or up to the cap
        QString contentType;
        QByteArray body;
        QUrl finalUrl;  // after the redirects that were followed
    };
    // Sees the first address and every redirect target before any lookup.
    using UrlCheck = std::function<bool(const QUrl &)>;
    // Sees every address that the host of `url` resolves to.
    using AddressCheck = std::function<bool(const QUrl &url, const QHostAddress &address)>;

    // Starts at once. `accept` is the Accept header. A refused address, before or after
    // a redirect, ends the fetch without a status.
    PageFetch(QNetworkAccessManager *network, const QUrl &url, const QByteArray &userAgent,
              const QByteArray &accept, int timeoutMs, qint64 maxBodyBytes, UrlCheck mayVisit,
              AddressCheck mayConnect);

Q_SIGNALS:
    void finished(const PageFetch::Result &result);

private:
    void visit(const QUrl &url);
    void onResolved(const QHostInfo &info);
    void request(const QHostAddress &address);
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void finish(bool complete);

    QNetworkAccessManager *m_network;
    QByteArray m_userAgent;
    QByteArray m_accept;
    UrlCheck m_mayVisit;
    AddressCheck m_mayConnect;
    QUrl m_url;  // by name, as the page knows itself
    int m_lookupId = -1;
    int m_redirects = 0;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_deadline = nullptr;
    qint64 m_maxBodyBytes;
    Result m_result;
    bool m_done = false;
};
