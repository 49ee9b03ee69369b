#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One GET of a web page or its preview image for a link preview, with a deadline, a
// cap on the body and a say over every redirect. Deletes itself after emitting finished.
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
    using RedirectCheck = std::function<bool(const QUrl &)>;

    // Starts at once. `accept` is the Accept header. `allowRedirect` sees every redirect
    // target; a refused one ends the fetch without a status.
    PageFetch(QNetworkAccessManager *network, const QUrl &url, const QByteArray &userAgent,
              const QByteArray &accept, int timeoutMs, qint64 maxBodyBytes,
              RedirectCheck allowRedirect);

Q_SIGNALS:
    void finished(const PageFetch::Result &result);

private:
    void onReadyRead();
    void onRedirected(const QUrl &target);
    void onFinished();
    void finish(bool complete);

    QNetworkReply *m_reply = nullptr;
    QTimer *m_deadline = nullptr;
    qint64 m_maxBodyBytes;
    RedirectCheck m_allowRedirect;
    Result m_result;
    bool m_done = false;
};
