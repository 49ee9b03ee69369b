#include "core/calendar/json_http.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>

#include <memory>

QFuture<JsonHttp::Reply> JsonHttp::send(QNetworkAccessManager &network, QNetworkRequest request,
                                        const QByteArray &verb, const QByteArray &body) {
    request.setTransferTimeout(kTimeoutMs);
    auto promise = std::make_shared<QPromise<Reply>>();
    promise->start();
    QFuture<Reply> future = promise->future();
    QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
        reply->deleteLater();
        Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = QJsonDocument::fromJson(reply->readAll()).object();
        // An HTTP error status is told by `status`; only failures without an answer
        // carry a text. Error strings name the address, never a header.
        if (out.status == 0 && reply->error() != QNetworkReply::NoError) {
            out.errorText = reply->errorString();
        }
        promise->addResult(out);
        promise->finish();
    });
    return future;
}
