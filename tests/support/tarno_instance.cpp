/*
 * Runs the real program as a child process against a development server and lets a test prepare,
 * drive and inspect it. The constructor only sets up directories, arguments and environment;
 * prepare() then fills the data directory from this process, and start() launches the program on
 * it. While it runs, a test talks to it over stdin and stdout, reaches it through a second tailnet
 * node, or reads its box files from disk. Checks that need time go through one polling loop, which
 * also gives up when a watched program ends.
 */
#include "support/tarno_instance.h"

#include "support/dev_server_process.h"

#include "core/box/box.h"
#include "core/box/box_codec.h"
#include "core/box/box_file_parser.h"
#include "core/box/box_store.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_models.h"
#include "core/sync/sync_protocol.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_ffi.h"
#include "core/tailnet/tailscale_service.h"
#include "support/await.h"
#include "support/fake_credential_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <map>
#include <stdexcept>

namespace {

// The pause between two checks in waitUntil().
constexpr int kPollMs = 25;

// The live entries of the box `name` in `directory`, read without the lock; empty while
// the box file does not exist yet.
std::map<BoxKey, BoxValue> readBox(const QString &directory, const QString &name) {
    std::map<BoxKey, BoxValue> live;
    // The file name is the box name in lower case, whatever case the caller uses.
    QFile f(QDir(directory).filePath(name.toLower() + QStringLiteral(".box")));
    if (!f.open(QIODevice::ReadOnly)) {
        return live;
    }
    // Built once, on the first call, and shared by later ones. It knows the memo adapter only, the
    // one record type the readers here ask for.
    static const BoxAdapterRegistry registry = [] {
        BoxAdapterRegistry r;
        r.registerAdapter(std::make_shared<MemoAdapter>());
        return r;
    }();
    // A frame the program is appending right now shows as a torn tail and is left out.
    BoxFileParser(&registry).parse(f.readAll(), [&live](BoxParsedFrame &&frame) {
        // The last frame of a key wins; one without a value deletes the key.
        live.erase(frame.key);
        // emplace() leaves an existing key alone, so the erase above is also what lets a newer
        // value replace an older one. Frames k=1, k=2 leave 2; a further frame for k without a
        // value leaves nothing.
        if (frame.value) {
            live.emplace(std::move(frame.key), std::move(*frame.value));
        }
    });
    return live;
}

// Starts from the tester's own environment and overrides what would lead the program to outside
// services: registry, control server and the Google endpoints all point at the one development
// server.
QProcessEnvironment programEnvironment(const DevServerProcess &server, const QString &runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A runtime directory of its own keeps Qt's start-up notices off stderr.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("TARNO_REGISTRY_URL"), server.url().toString());
    env.insert(QStringLiteral("TARNO_CONTROL_URL"), server.url().toString());
    env.insert(QStringLiteral("TARNO_REGISTRY_API_KEY"), DevServerProcess::kApiKey);
    // The same library waitUntilServing() loads, so the program and the probing node use one
    // bridge.
    env.insert(QStringLiteral("TARNO_BRIDGE_PATH"), QStringLiteral(TARNO_BRIDGE_PATH));
    const QString google = server.url().toString() + QStringLiteral("/google/");
    env.insert(QStringLiteral("TARNO_GOOGLE_CLIENT_ID"), QStringLiteral("tarno-test-client"));
    env.insert(QStringLiteral("TARNO_GOOGLE_AUTH_URL"), google + QStringLiteral("o/oauth2/auth"));
    env.insert(QStringLiteral("TARNO_GOOGLE_TOKEN_URL"), google + QStringLiteral("token"));
    env.insert(QStringLiteral("TARNO_GOOGLE_USERINFO_URL"),
               google + QStringLiteral("oauth2/v3/userinfo"));
    // A value inherited from the tester's shell must not reach the program; its directory is given
    // with --data-dir.
    env.remove(QStringLiteral("TARNO_DATA_DIR"));
    return env;
}

}  // namespace

// Starts nothing yet. The server is held by reference and must outlive this object.
TarnoInstance::TarnoInstance(const DevServerProcess &server, QString email, QStringList arguments)
    : m_server(server), m_email(std::move(email)) {
    if (!m_root.isValid() || !QDir(m_root.path()).mkpath(QStringLiteral("data")) ||
        !QDir(m_root.path()).mkpath(QStringLiteral("runtime"))) {
        throw std::runtime_error("no temporary directory for a tarno instance");
    }
    // Qt expects the runtime directory to be open to its owner only (mode 0700) and prints a
    // warning otherwise.
    QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_process.setProgram(QStringLiteral(TARNO_BINARY));
    const bool controlled = arguments.contains(QStringLiteral("--test-control"));
    m_process.setArguments(
        QStringList{QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--test-credentials")} +
        arguments);
    m_process.setProcessEnvironment(
        programEnvironment(server, m_root.filePath(QStringLiteral("runtime"))));
    // command() reads its answers from stdout, so that stays a pipe only under test control;
    // otherwise the output is discarded.
    if (!controlled) {
        m_process.setStandardOutputFile(QProcess::nullDevice());
    }
    // A file, not a pipe: the program never blocks on a full pipe nobody reads.
    m_process.setStandardErrorFile(m_root.filePath(QStringLiteral("stderr.log")),
                                   QIODevice::Append);
}

// Kills at once, without the polite request stop() makes first. Waiting for the end matters
// because the temporary directory is removed right afterwards.
TarnoInstance::~TarnoInstance() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TarnoInstance::dataDir() const {
    return m_root.filePath(QStringLiteral("data"));
}

void TarnoInstance::prepare(const std::function<void(HiveService &, SecurityService &)> &steps,
                            bool syncAtStart) {
    if (isRunning()) {
        throw std::logic_error("prepare() needs the program stopped");
    }
    // Fetched before the journal is opened, so that a server giving no key leaves the data
    // directory untouched.
    const QString key = syncAtStart ? m_server.authKey(m_email) : QString();
    if (syncAtStart && key.isEmpty()) {
        throw std::runtime_error("the development server gave no tailnet key");
    }
    PlatformPlugins platform;
    platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
    HiveService journal;
    journal.init(dataDir());
    SecurityService security(journal, platform);
    await(security.init());
    // The caller's steps come before the sync settings are written, so with `syncAtStart` the
    // values written below win over any that the steps stored under the same keys.
    if (steps) {
        steps(journal, security);
    }
    // Derived from the device id in this data directory. address() looks for this name in the
    // registry's list, so prepare() has to come before it.
    m_hostname = TailscaleService::hostname(PeerDirectory(journal.settingsBox()).getDeviceId());
    if (syncAtStart) {
        await(AppSettings(journal.settingsBox(), platform).setTailscaleEnabled(true));
        await(journal.store()
                  .box(HiveService::kSettingsBox)
                  ->put(QStringLiteral("tailscaleAuthKey"), BoxValue(key)));
    }
    // Gives up the lock on the data directory, which the program needs when it starts.
    journal.close();
}

// Returns once the process exists, not once it is ready. Use waitUntilServing() or command() to
// learn that it responds.
void TarnoInstance::start() {
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        throw std::runtime_error("tarno did not start");
    }
}

// Does nothing when the program is not running, so it may be called twice. It can block for up to
// 10 seconds: 5 after SIGTERM and 5 more after the kill.
void TarnoInstance::stop() {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TarnoInstance::isRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

// The log is opened for appending, so it covers each start of this instance and not just the
// latest; it is empty when there is no log yet.
QString TarnoInstance::errorOutput() const {
    QFile f(m_root.filePath(QStringLiteral("stderr.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Needs "--test-control" among the constructor's arguments, since stdout is discarded without it.
// An "error: ..." answer is returned like any other; only silence or the program's end throws.
QStringList TarnoInstance::command(const QString &line, int timeoutMs) {
    m_process.write((line + u'\n').toUtf8());
    QStringList answer;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Takes all complete lines already buffered before waiting again, because
        // waitForReadyRead() reports new data only. A complete line ends in a newline, which
        // chopped(1) removes: "ok\n" becomes "ok".
        while (m_process.canReadLine()) {
            const QString got = QString::fromUtf8(m_process.readLine()).chopped(1);
            answer << got;
            if (got == u"ok" || got == u"end" || got.startsWith(QLatin1String("error: "))) {
                return answer;
            }
        }
        // The limit covers the whole answer, not each line: with 10000 ms allowed and 4000 gone,
        // the next wait gets at most 6000.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !isRunning()) {
            throw std::runtime_error("tarno did not answer " + line.toStdString());
        }
        // The result is not needed: after data, a timeout or the program's end, the loop checks
        // buffer, time and process again.
        m_process.waitForReadyRead(static_cast<int>(left));
    }
}

// Asks the registry anew on each call and picks the device by the name prepare() worked out. A
// listed device without addresses also gives an empty string.
QString TarnoInstance::address() const {
    const auto reply = m_server.post(
        QStringLiteral("/devices"), {{QStringLiteral("googleIdToken"), m_server.idToken(m_email)}});
    for (const QJsonValue &device : reply.body.value(QStringLiteral("devices")).toArray()) {
        if (device[QStringLiteral("name")].toString() == m_hostname) {
            return device[QStringLiteral("ipAddresses")][0].toString();
        }
    }
    return QString();
}

// Brings up a node of its own, then repeats dial, ping and pong until one round succeeds. A bridge
// that does not load counts as not serving.
bool TarnoInstance::waitUntilServing(int timeoutMs) {
    QString error;
    const auto ffi = TailscaleFFI::loadFrom(QStringLiteral(TARNO_BRIDGE_PATH), &error);
    QTemporaryDir state;
    if (!ffi || !state.isValid()) {
        return false;
    }
    // A node of the same account, as another device of the user would be.
    const int64_t node = ffi->calls.newNode();
    ffi->setDir(node, state.path());
    ffi->setHostname(node, QStringLiteral("tarno-linux-probe"));
    ffi->setControlUrl(node, m_server.url().toString());
    ffi->setAuthKey(node, m_server.authKey(m_email));
    const bool up = ffi->calls.up(node) == 0;
    QString target;
    // When the node did not come up, the polling is skipped but the node is still closed below.
    // The time limit starts here, after up() has returned.
    const bool serving =
        up && waitUntil(
                  [&] {
                      // The address is asked for until the registry lists one, then kept for the
                      // remaining rounds.
                      if (target.isEmpty() && (target = address()).isEmpty()) {
                          return false;
                      }
                      const int64_t conn =
                          ffi->dialTcp(node, target + u':' + QString::number(SyncFormat::kPort));
                      if (conn <= 0) {
                          return false;
                      }
                      bool pong = false;
                      // A protocol failure counts as no answer yet, so the next round dials again
                      // instead of failing the test.
                      try {
                          SyncProtocol protocol(ffi, conn, node);
                          protocol.writeMessage(SyncMessage{SyncMessageType::ping, {}});
                          pong = protocol.readMessage().type == SyncMessageType::pong;
                      } catch (const std::exception &) {
                      }
                      // Reached after a pong, another answer or an exception alike, so a round
                      // leaves no connection open behind it.
                      ffi->calls.closeConn(conn);
                      return pong;
                  },
                  timeoutMs, {this});
    ffi->calls.close(node);
    return serving;
}

// A snapshot of the file at this moment; call again to see later changes. Values that are not memo
// records are skipped.
QHash<QString, Memo> TarnoInstance::memos() const {
    QHash<QString, Memo> out;
    for (const auto &[key, value] : readBox(dataDir(), HiveService::kMemosBox)) {
        if (const StoredMemo *memo = value.recordAs<StoredMemo>()) {
            out.insert(memo->id(), memo->toMemo());
        }
    }
    return out;
}

QMap<QString, QString> TarnoInstance::tombstones() const {
    QMap<QString, QString> out;
    for (const auto &[key, value] : readBox(dataDir(), HiveService::kSyncTombstonesBox)) {
        out.insert(key.toString(), value.toString());
    }
    return out;
}

// A stored null counts as missing, so a caller cannot tell the two apart.
std::optional<QString> TarnoInstance::setting(const QString &key) const {
    const auto settings = readBox(dataDir(), HiveService::kSettingsBox);
    const auto it = settings.find(BoxKey(key));
    if (it == settings.end() || it->second.isNull()) {
        return std::nullopt;
    }
    return it->second.toString();
}

// The list is kept as JSON text in one setting. A missing setting or unreadable text parses to an
// empty array and gives an empty list.
QList<PeerDevice> TarnoInstance::peerDevices() const {
    QList<PeerDevice> out;
    const QJsonArray array =
        QJsonDocument::fromJson(
            setting(QStringLiteral("syncPeerDevices")).value_or(QString()).toUtf8())
            .array();
    for (const QJsonValue &v : array) {
        out.append(PeerDevice::fromJson(v.toObject()));
    }
    return out;
}

std::optional<QByteArray> TarnoInstance::file(const QString &path) const {
    QFile f(QDir(dataDir()).filePath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return f.readAll();
}

// An ended program is noticed before `done` is asked, so the result is false even if the condition
// would hold by then. While the programs run, `done` is asked at least once, even with a limit of
// 0, and once more after the last pause, so a condition met during that pause still counts. Time
// spent inside `done` can overrun the limit.
bool TarnoInstance::waitUntil(const std::function<bool()> &done, int timeoutMs,
                              std::initializer_list<const TarnoInstance *> running) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        for (const TarnoInstance *instance : running) {
            if (!instance->isRunning()) {
                return false;
            }
        }
        if (done()) {
            return true;
        }
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Runs the event loop meanwhile, so that a program that ended is noticed.
        QEventLoop pause;
        QTimer::singleShot(kPollMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
}
