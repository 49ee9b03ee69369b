#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

// A one-request-per-connection HTTP/1.1 server on 127.0.0.1 with a free port. Each
// path is served by a handler that builds the whole response; unknown paths get 404.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString path;
        QByteArray userAgent;
        QByteArray host;
    };
    using Handler = std::function<QByteArray(int requestNumber)>;  // numbered per path from 1

    LocalHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const;
    void route(const QString &path, Handler handler);
    const QList<Request> &requests() const { return m_requests; }

    static QByteArray response(int status, const QByteArray &body,
                               const QByteArray &contentType = "text/html; charset=utf-8",
                               const QByteArray &extraHeaders = {});
    static QByteArray redirect(const QString &location);

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    QHash<QString, int> m_counts;
    QList<Request> m_requests;
};
