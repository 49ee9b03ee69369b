/*
 * Serves as a one-shot HTTP listener that turns the browser's redirect into a query future. The
 * request, the time-out, a failed bind and a cancel all end in finish, which completes the future
 * once. listen has to succeed before redirectUri is asked for, since the port is unknown until
 * then.
 */
#include "core/calendar/loopback_redirect.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

const QByteArray kPage = QByteArrayLiteral(
    "<html><body><p>Sign-in finished. You can close this window and return to "
    "Tarno.</p></body></html>");

}  // namespace

LoopbackRedirect::LoopbackRedirect(QObject *parent) : QObject(parent) {
    m_promise.start();
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRedirect::onConnection);
}

bool LoopbackRedirect::listen() {
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        finish(std::nullopt);
        return false;
    }
    m_timeout.start();
    return true;
}

QUrl LoopbackRedirect::redirectUri() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

void LoopbackRedirect::onConnection() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    }
}

void LoopbackRedirect::onReadable(QTcpSocket *socket) {
    if (m_finished) {
        socket->abort();
        return;
    }
    // Only the request line matters; the rest of the head is read and dropped.
    if (!socket->canReadLine()) {
        // A partial line waits for more data. Past 16384 bytes without a line end the connection
        // is dropped, but listening goes on.
        if (socket->bytesAvailable() > kMaxRequestBytes) {
            socket->abort();
        }
        return;
    }
    // "GET /?code=a&state=b HTTP/1.1" splits into three parts, and the middle one yields the query
    // code=a&state=b. A GET without parameters gives an empty query, which is still a present
    // value.
    const QList<QByteArray> requestLine = socket->readLine(kMaxRequestBytes).trimmed().split(' ');
    std::optional<QUrlQuery> query;
    if (requestLine.size() == 3 && requestLine.at(0) == "GET") {
        query = QUrlQuery(QUrl::fromEncoded(requestLine.at(1)));
    }
    const QByteArray status = query ? "200 OK" : "400 Bad Request";
    socket->write("HTTP/1.1 " + status +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                  "Content-Length: " +
                  QByteArray::number(kPage.size()) + "\r\n\r\n" + kPage);
    socket->disconnectFromHost();
    finish(query);
}

void LoopbackRedirect::finish(const std::optional<QUrlQuery> &query) {
    // The first outcome wins; a later time-out or cancel must not complete the promise again.
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_timeout.stop();
    m_server.close();
    m_promise.addResult(query);
    m_promise.finish();
}
