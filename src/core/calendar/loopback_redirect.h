#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

class QTcpSocket;

// Catches the browser's redirect at the end of a desktop sign-in: listens on
// 127.0.0.1 at a port the system picks, answers one request with a short page and
// stops, or stops after a time-out without one.
class LoopbackRedirect : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 5 * 60 * 1000;
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;

    explicit LoopbackRedirect(QObject *parent = nullptr);

    // Starts listening; false when no port could be bound.
    bool listen();
    // "http://127.0.0.1:<port>/", the redirect address to register with the request.
    QUrl redirectUri() const;
    // The query of the request that arrived; none after the time-out, a malformed
    // request, or `cancel`.
    QFuture<std::optional<QUrlQuery>> query() { return m_promise.future(); }
    void cancel() { finish(std::nullopt); }

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void finish(const std::optional<QUrlQuery> &query);

    QTcpServer m_server;
    QTimer m_timeout;
    QPromise<std::optional<QUrlQuery>> m_promise;
    bool m_finished = false;
};
