/*
 * Accepts loopback connections and answers one request on each. New sockets are wired to serve(),
 * which gathers bytes until the request head is complete, logs the request and calls the handler
 * registered through route(). It all runs on the event loop, so a test must keep one running while
 * it waits.
 */
#include "support/local_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString LocalHttpServer::url(const QString &path) const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + path;
}

void LocalHttpServer::route(const QString &path, Handler handler) {
    // Registering a path again replaces its handler but keeps its request count.
    m_routes.insert(path, std::move(handler));
}

QByteArray LocalHttpServer::response(int status, const QByteArray &body,
                                     const QByteArray &contentType,
                                     const QByteArray &extraHeaders) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    if (!contentType.isEmpty()) {
        out += "Content-Type: " + contentType + "\r\n";
    }
    // Each extra header must end in CRLF, as in redirect(), because Content-Length follows
    // directly.
    out += extraHeaders;
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    return out + body;
}

QByteArray LocalHttpServer::redirect(const QString &location) {
    return response(302, {}, {}, "Location: " + location.toUtf8() + "\r\n");
}

void LocalHttpServer::serve(QTcpSocket *socket) {
    // The head may arrive in pieces, so what has come so far is kept on the socket between calls.
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // Bytes that arrive after the answer, such as a request body, must not trigger a second one.
    if (headEnd < 0 || socket->property("answered").toBool()) {
        return;
    }
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // "GET /a?x=1 HTTP/1.1" gives the path "/a?x=1"; the query stays in, so a route must include
    // it.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request{QString::fromUtf8(requestLine.value(1)), {}, {}};
    for (const QByteArray &line : lines) {
        const QByteArray lower = line.toLower();
        if (lower.startsWith("user-agent:")) {
            request.userAgent = line.mid(11).trimmed();
        } else if (lower.startsWith("host:")) {
            request.host = line.mid(5).trimmed();
        }
    }
    m_requests.append(request);
    const auto it = m_routes.constFind(request.path);
    // Unrouted paths are counted too, so a handler added later may start above 1.
    const int number = ++m_counts[request.path];
    socket->write(it == m_routes.cend() ? response(404, "missing") : (*it)(number));
    socket->disconnectFromHost();
}
