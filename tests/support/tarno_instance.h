#pragma once

#include "core/journal/memo.h"
#include "core/tailnet/peer_device.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <optional>

class DevServerProcess;
class HiveService;
class SecurityService;

// The tarno program run as a user would start it: a data directory of its own, secrets
// kept in memory (--test-credentials), the offscreen platform, the stand-in bridge, and
// the development server as device registry, tailnet control server and Google. Unless
// asked otherwise, sync is enabled and the account's tailnet key is handed over the way
// an older installation kept it, in the settings box, so the program brings its node up
// at start.
//
// A running program holds the lock on its data directory: prepare() writes through the
// app's own services only while it is stopped; the readers below parse the box files
// without taking the lock and may run at any time.
class TarnoInstance {
public:
    // `arguments` are added to the program's command line; with "--test-control",
    // command() drives it.
    TarnoInstance(const DevServerProcess &server, QString email, QStringList arguments = {});
    ~TarnoInstance();  // kills the program if it still runs
    TarnoInstance(const TarnoInstance &) = delete;
    TarnoInstance &operator=(const TarnoInstance &) = delete;

    QString dataDir() const;

    // Opens the journal, paths and a security service on the data directory in this
    // process, runs `steps` with the journal and that service, enables sync with the account's key
    // unless `syncAtStart` is false, and closes the storage.
    void prepare(const std::function<void(HiveService &, SecurityService &)> &steps = {},
                 bool syncAtStart = true);

    void start();
    // Ends the program (SIGTERM, then SIGKILL after 5 s).
    void stop();
    bool isRunning() const;
    // Everything the program wrote to stderr so far.
    QString errorOutput() const;
    // Sends one line to the program's test control and returns its answer lines, the last
    // being "ok", "end" or "error: ..."; throws when no answer comes within `timeoutMs`.
    QStringList command(const QString &line, int timeoutMs = 10000);

    // The node's tailnet address as the device registry lists it; empty until the node
    // has registered.
    QString address() const;
    // Waits until the program's sync listener answers a ping from another node of the
    // account; false after `timeoutMs` or when the program ended.
    bool waitUntilServing(int timeoutMs);

    QHash<QString, Memo> memos() const;
    QMap<QString, QString> tombstones() const;  // memo id → deletion time
    std::optional<QString> setting(const QString &key) const;
    QList<PeerDevice> peerDevices() const;
    // The attachment file at `path` relative to the data directory; none when missing.
    std::optional<QByteArray> file(const QString &path) const;

    // Polls `done` until it holds; false after `timeoutMs` or as soon as one of
    // `running` has ended.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs,
                          std::initializer_list<const TarnoInstance *> running);

private:
    const DevServerProcess &m_server;
    const QString m_email;
    QTemporaryDir m_root;  // data/, runtime/ and stderr.log
    QString m_hostname;    // known once prepared
    QProcess m_process;
};
