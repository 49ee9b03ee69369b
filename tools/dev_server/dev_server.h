#pragma once

#include "fake_google.h"
#include "fake_google_tokens.h"
#include "tailnet_control.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QString>

class QHttpServerRequest;
class QHttpServerResponse;

// The maker's side for development and tests, on 127.0.0.1 only, state in memory:
//   tailnet control server  POST /machine/register, /machine/logout, /machine/map,
//                           /machine/lookup ("key=value" line bodies, used by the bridge)
//   device registry         POST /tailscale-auth, /devices, /delete-device, /bug-report
//                           (JSON; "X-API-Key" and a Google ID token checked)
//                           GET /bug-reports: the reports received, {"reports": [...]}
//   Google                  sign-in, tokens and a calendar (see fake_google.h)
class DevServer {
public:
    // `googleConsentEmail`: the Google account that consents without asking; empty to
    // ask in the browser.
    DevServer(QString apiKey, QString googleConsentEmail);

    // The port listened on, 0 on failure.
    quint16 listen(quint16 port);
    // The block the tailnet addresses come from, "127.100.<n>.0/24".
    QString tailnetBlock() const { return m_control.block(); }

private:
    QHttpServerResponse machine(const QString &op, const QHttpServerRequest &request);
    QHttpServerResponse registry(const QString &op, const QHttpServerRequest &request);

    QString m_apiKey;
    QHttpServer m_server;
    FakeGoogleTokens m_tokens;
    FakeGoogle m_google;
    TailnetControl m_control;
    QJsonArray m_bugReports;
};
