#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// tarno-dev-server run by a test on 127.0.0.1 with a free port. It stops when this
// object goes (its standard input closes), or by itself when the test process dies.
class DevServerProcess {
public:
    static inline const QString kApiKey =
        QStringLiteral("5f2c0d7a9be14c3f8a6d2e1b0c9f8e7d6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c1d");

    // Throws std::runtime_error when the server does not come up. `arguments` are added
    // to its command line ("--google-consent", "<email>").
    explicit DevServerProcess(const QStringList &arguments = {});
    ~DevServerProcess();

    QUrl url() const { return m_url; }
    // Points this process's deployment settings at the server (registry, control server,
    // API key, Google addresses and a client id) and its bridge binding at the stand-in
    // bridge.
    void useInThisProcess() const;

    struct Reply {
        int status = 0;
        QJsonObject body;
    };
    // POSTs JSON with the registry's headers (the API key unless `apiKey` is given).
    Reply post(const QString &path, const QJsonObject &body, const QString &apiKey = kApiKey) const;
    // An ID token of the server's fake Google account for `email`.
    QString idToken(const QString &email) const;
    // A node auth key for the account of `email`.
    QString authKey(const QString &email) const;
    // The block its nodes' tailnet addresses come from, "127.100.<n>.0/24"; random per
    // server.
    QString tailnetBlock() const { return m_blockPrefix + QStringLiteral(".0/24"); }
    // An address of the server's tailnet block where nothing listens: the server hands
    // addresses out from the bottom of the block, these from .250 down (index 0, 1, ...).
    QString unusedAddress(int index = 0) const;

private:
    QProcess m_process;
    QUrl m_url;
    QString m_blockPrefix;  // "127.100.<n>"
};
