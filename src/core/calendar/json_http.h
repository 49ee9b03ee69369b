#pragma once

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkRequest;

// One HTTP exchange whose answer is a JSON object, as Google's endpoints give.
class JsonHttp {
public:
    struct Reply {
        int status = 0;     // 0 when no answer came (connection failed, timed out)
        QJsonObject body;   // empty when the answer was not a JSON object
        QString errorText;  // the network error, empty on success; never holds a token

        bool ok() const { return status >= 200 && status < 300 && errorText.isEmpty(); }
    };

    static constexpr int kTimeoutMs = 30 * 1000;

    // Never fails: every outcome is a Reply. Finishes on `network`'s thread.
    static QFuture<Reply> send(QNetworkAccessManager &network, QNetworkRequest request,
                               const QByteArray &verb, const QByteArray &body = {});
};
