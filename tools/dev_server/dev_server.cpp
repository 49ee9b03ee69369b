/*
 * Routes local HTTP requests to three in-memory back ends and translates between their results and
 * the wire formats. Machine requests carry key=value lines and go straight to m_control, while
 * registry requests carry JSON and pass an API key check first. Registry operations on devices
 * also turn an ID token into an account through m_tokens, and that account's subject is what
 * m_control uses to tell owners apart. The Google routes share the same m_tokens, so an ID token
 * handed out there is accepted by the registry here. Routes are set up in the constructor, before
 * listen opens the port.
 */
#include "dev_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace {

using Status = QHttpServerResponse::StatusCode;

// Splits each line at its first '=', so "a=b=c" gives key "a" with value "b=c". Lines without '='
// or with nothing before it are dropped, which also covers the empty piece after a final newline.
// A repeated key keeps its last value.
QHash<QString, QString> lineFields(const QByteArray &body) {
    QHash<QString, QString> fields;
    for (const QByteArray &line : body.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) {
            fields.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    }
    return fields;
}

// Writes the same format lineFields reads. Nothing is escaped, so a value must not hold a line
// break. An empty list gives an empty body, leaving the status to carry the answer.
QHttpServerResponse lines(const QList<std::pair<QString, QString>> &fields, Status status) {
    QByteArray body;
    for (const auto &[key, value] : fields) {
        body += key.toUtf8() + '=' + value.toUtf8() + '\n';
    }
    return QHttpServerResponse(QByteArrayLiteral("text/plain"), body, status);
}

QHttpServerResponse jsonError(const QString &text, Status status) {
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), text}}, status);
}

// Compares without an early exit, so the time taken does not tell how much matched.
bool sameSecret(const QByteArray &a, const QByteArray &b) {
    // The loop indexes b by the size of a, so the lengths must be equal before it starts.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Any differing bit stays set through later rounds: 'a' against 'c' leaves 2 in diff, and
        // no later match can clear it.
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

}  // namespace

// m_google keeps a reference to m_tokens, so m_tokens must stay declared before m_google in the
// class. The handlers capture this, which ties them to this one object.
DevServer::DevServer(QString apiKey, QString googleConsentEmail)
    : m_apiKey(std::move(apiKey)), m_google(m_tokens, std::move(googleConsentEmail)) {
    for (const QString &op : {QStringLiteral("register"), QStringLiteral("logout"),
                              QStringLiteral("map"), QStringLiteral("lookup")}) {
        // op is captured by value because the loop variable is gone by the time a request arrives.
        m_server.route(QStringLiteral("/machine/") + op, QHttpServerRequest::Method::Post,
                       [this, op](const QHttpServerRequest &r) { return machine(op, r); });
    }
    for (const QString &op : {QStringLiteral("tailscale-auth"), QStringLiteral("devices"),
                              QStringLiteral("delete-device"), QStringLiteral("bug-report")}) {
        m_server.route(QStringLiteral("/") + op, QHttpServerRequest::Method::Post,
                       [this, op](const QHttpServerRequest &r) { return registry(op, r); });
    }
    // The reports received so far, for tests to read back.
    m_server.route(
        QStringLiteral("/bug-reports"), QHttpServerRequest::Method::Get,
        [this](const QHttpServerRequest &r) {
            if (!sameSecret(r.value(QByteArrayLiteral("X-API-Key")), m_apiKey.toUtf8())) {
                return jsonError(QStringLiteral("Invalid API key"), Status::Unauthorized);
            }
            return QHttpServerResponse(QJsonObject{{QStringLiteral("reports"), m_bugReports}},
                                       Status::Ok);
        });
    m_google.addRoutes(m_server);
}

// Port 0 lets the system pick a free port, and the return value is the one actually bound.
quint16 DevServer::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

// Serves the four /machine/ operations, without an API key. The last one, lookup, has no test of
// its own: an operation added to the route list without a branch here would be handled as a
// lookup.
QHttpServerResponse DevServer::machine(const QString &op, const QHttpServerRequest &request) {
    const auto f = lineFields(request.body());
    const QString nodeKey = f.value(QStringLiteral("nodeKey"));
    if (op == QLatin1String("register")) {
        const auto r = m_control.registerNode(nodeKey, f.value(QStringLiteral("authKey")),
                                              f.value(QStringLiteral("hostname")),
                                              f.value(QStringLiteral("address")));
        // An empty address is how a refused registration shows; only then is r.error sent.
        return r.address.isEmpty()
                   ? lines({{QStringLiteral("error"), r.error}}, Status::Unauthorized)
                   : lines({{QStringLiteral("address"), r.address}}, Status::Ok);
    }
    if (op == QLatin1String("logout")) {
        return lines({}, m_control.logout(nodeKey) ? Status::Ok : Status::NotFound);
    }
    // Read ahead of the branch because map and lookup both need it. A missing or non-numeric port
    // becomes 0.
    const auto port = static_cast<quint16>(f.value(QStringLiteral("port")).toUInt());
    if (op == QLatin1String("map")) {
        const auto localPort = static_cast<quint16>(f.value(QStringLiteral("localPort")).toUInt());
        return lines({},
                     m_control.mapPort(nodeKey, port, localPort) ? Status::Ok : Status::NotFound);
    }
    const auto found = m_control.lookupPort(f.value(QStringLiteral("address")), port);
    return found ? lines({{QStringLiteral("localPort"), QString::number(*found)}}, Status::Ok)
                 : lines({{QStringLiteral("error"), QStringLiteral("connection refused")}},
                         Status::NotFound);
}

// Checks run from cheap to specific: API key, JSON shape, then ID token. The final operation,
// delete-device, is reached by falling through the others, so a new operation needs its own branch
// above it.
QHttpServerResponse DevServer::registry(const QString &op, const QHttpServerRequest &request) {
    if (!sameSecret(request.value(QByteArrayLiteral("X-API-Key")), m_apiKey.toUtf8())) {
        return jsonError(QStringLiteral("Invalid API key"), Status::Unauthorized);
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        return jsonError(QStringLiteral("Body is not a JSON object"), Status::BadRequest);
    }
    const QJsonObject body = doc.object();
    // Handled before the token check, so a report needs the API key but no Google account. The
    // whole body is stored as received.
    if (op == QLatin1String("bug-report")) {
        m_bugReports.append(body);
        return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}}, Status::Ok);
    }
    // A missing googleIdToken reads as an empty string, which verify rejects, so it ends in the
    // same 401 as a bad token.
    const auto account = m_tokens.verify(body.value(QStringLiteral("googleIdToken")).toString());
    if (!account) {
        return jsonError(QStringLiteral("Invalid Google ID token"), Status::Unauthorized);
    }
    if (op == QLatin1String("tailscale-auth")) {
        return QHttpServerResponse(
            QJsonObject{{QStringLiteral("authKey"), m_control.issueAuthKey(account->subject)}},
            Status::Ok);
    }
    if (op == QLatin1String("devices")) {
        QJsonArray devices;
        for (const auto &n : m_control.nodesOf(account->subject)) {
            devices.append(QJsonObject{{QStringLiteral("nodeId"), n.nodeId},
                                       {QStringLiteral("name"), n.hostname},
                                       {QStringLiteral("ipAddresses"), QJsonArray{n.address}},
                                       {QStringLiteral("online"), n.online},
                                       {QStringLiteral("lastSeen"), n.lastSeen}});
        }
        return QHttpServerResponse(QJsonObject{{QStringLiteral("devices"), devices}}, Status::Ok);
    }
    // The subject goes along with the node id, so the control side can tell whose node is meant; a
    // false result becomes a 404.
    if (m_control.deleteNode(account->subject, body.value(QStringLiteral("nodeId")).toString())) {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}}, Status::Ok);
    }
    return jsonError(QStringLiteral("No such device"), Status::NotFound);
}
