/*
 * Starts the dev server as a child process, reads its address and tailnet block from the first two
 * lines it prints, and talks to it over HTTP. The constructor either sets both values or throws,
 * so the other methods can rely on them. authKey() needs a token from idToken(), and both go
 * through post(), which blocks in a nested event loop.
 */
#include "support/dev_server_process.h"

#include "core/settings/api_config.h"

#include "support/await.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <stdexcept>

DevServerProcess::DevServerProcess(const QStringList &arguments) {
    testApplication();
    m_process.setProgram(QStringLiteral(TARNO_DEV_SERVER_PATH));
    m_process.setArguments(QStringList{QStringLiteral("--api-key"), kApiKey} + arguments);
    // The server's stderr goes straight to the test's own, so the lines parsed below come from
    // stdout alone.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        throw std::runtime_error("tarno-dev-server did not start");
    }
    // Output may arrive in pieces, so this waits for a whole line; the 10 s limit applies to each
    // wait.
    const auto nextLine = [this] {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000)) {
                throw std::runtime_error("tarno-dev-server printed no address");
            }
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    };
    const auto url = QRegularExpression(QStringLiteral("(http://\\S+)$")).match(nextLine());
    const auto block =
        QRegularExpression(QStringLiteral("^tailnet (127\\.100\\.\\d+)\\.0/24$")).match(nextLine());
    if (!url.hasMatch() || !block.hasMatch()) {
        throw std::runtime_error("tarno-dev-server printed no address");
    }
    m_url = QUrl(url.captured(1));
    m_blockPrefix = block.captured(1);
}

QString DevServerProcess::unusedAddress(int index) const {
    return m_blockPrefix + u'.' + QString::number(250 - index);
}

DevServerProcess::~DevServerProcess() {
    // A server still running 5 s after its input closes is killed, and the second wait lets it end
    // before m_process is destroyed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

DevServerProcess::Reply DevServerProcess::post(const QString &path, const QJsonObject &body,
                                               const QString &apiKey) const {
    QNetworkAccessManager manager;
    QUrl target = m_url;
    target.setPath(path);
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-API-Key", apiKey.toUtf8());
    QNetworkReply *reply =
        manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The reply finishes from within an event loop, so connecting after the request is sent misses
    // nothing.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    // Without an HTTP response the status is 0, and a body that is not a JSON object becomes an
    // empty one.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return out;
}

QString DevServerProcess::idToken(const QString &email) const {
    // A failed request or a missing field gives an empty string, not an exception.
    return post(QStringLiteral("/google/token"), {{QStringLiteral("email"), email}})
        .body.value(QStringLiteral("id_token"))
        .toString();
}

QString DevServerProcess::authKey(const QString &email) const {
    return post(QStringLiteral("/tailscale-auth"),
                {{QStringLiteral("googleIdToken"), idToken(email)}})
        .body.value(QStringLiteral("authKey"))
        .toString();
}

void DevServerProcess::useInThisProcess() const {
    qputenv("TARNO_REGISTRY_URL", m_url.toString().toUtf8());
    qputenv("TARNO_CONTROL_URL", m_url.toString().toUtf8());
    qputenv("TARNO_REGISTRY_API_KEY", kApiKey.toUtf8());
    qputenv("TARNO_BRIDGE_PATH", TARNO_BRIDGE_PATH);
    const QString google = m_url.toString() + QStringLiteral("/google/");
    qputenv("TARNO_GOOGLE_CLIENT_ID", "tarno-test-client");
    qputenv("TARNO_GOOGLE_AUTH_URL", (google + QStringLiteral("o/oauth2/auth")).toUtf8());
    qputenv("TARNO_GOOGLE_TOKEN_URL", (google + QStringLiteral("token")).toUtf8());
    qputenv("TARNO_GOOGLE_USERINFO_URL", (google + QStringLiteral("oauth2/v3/userinfo")).toUtf8());
    qputenv("TARNO_GOOGLE_CALENDAR_URL", (google + QStringLiteral("calendar/v3/")).toUtf8());
    // Comes last so that the variables are in place when the settings load.
    ApiConfig::loadFrom(QString());
}
