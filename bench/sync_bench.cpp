// End-to-end rate of a sync pass that brings 10,000 memos without files to an empty
// device: SyncService (device A, empty store) pulls from a listener worker serving
// device B's snapshot, both tailnet nodes of the stand-in bridge on loopback. The time
// runs from triggerSync until every memo is in A's store; then the cost of one ISO text of
// a local time. Usage: sync_bench [memos].

#include "support/dev_server_process.h"

#include "core/common/date_time.h"
#include "core/common/value_notifier.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo.h"
#include "core/journal/memo_commands.h"
#include "core/platform/local_time_zone.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/sync/sync_listener_worker.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_worker_message.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_ffi.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"
#include "support/await.h"
#include "support/fake_credential_store.h"
#include "support/stored_record.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace {

// Nanoseconds per DateTime::toIsoString() of local memo times a few hours apart over
// some years, against QDateTime's own ISO text of the same local times in the same run.
void printIsoTextCost() {
    constexpr int kValues = 200000;
    // Each step is 3 h plus 123,457 µs, that is 10,800,123,457 µs, so hour, date and fraction all
    // change from one value to the next. The product i * kStep is computed in 64 bits and reaches
    // about 2.2e15.
    constexpr qint64 kStep = 3 * 3600 * 1000000LL + 123457;
    const qint64 first = DateTime::parseIso(u"2021-01-01T00:00:00Z")->microsSinceEpoch();
    // Adds up the text lengths and is printed at the end, which keeps the compiler from dropping
    // the formatting as unused work.
    qsizetype sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kValues; ++i) {
        // QDateTime holds milliseconds, so the microseconds are cut off here and the baseline
        // formats a shorter fraction.
        const qint64 msecs = (first + i * kStep) / 1000;
        sink +=
            QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).toString(Qt::ISODateWithMs).size();
    }
    // Read before the timer restarts; each of the three figures covers its own loop alone.
    const double baseline = double(timer.nsecsElapsed()) / kValues;
    timer.restart();
    for (int i = 0; i < kValues; ++i) {
        sink += DateTime::fromMicrosSinceEpoch(first + i * kStep, false).toIsoString().size();
    }
    const double local = double(timer.nsecsElapsed()) / kValues;
    timer.restart();
    for (int i = 0; i < kValues; ++i) {
        sink += DateTime::fromMicrosSinceEpoch(first + i * kStep, true).toIsoString().size();
    }
    const double utc = double(timer.nsecsElapsed()) / kValues;
    std::printf(
        "toIsoString: local %.0f ns, UTC %.0f ns; QDateTime ISO text %.0f ns; "
        "local/QDateTime %.2f (%lld chars)\n",
        local, utc, baseline, local / baseline, static_cast<long long>(sink));
}

}  // namespace

int main(int argc, char **argv) {
    LocalTimeZone::readOnce();  // as the program does
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Sends QStandardPaths to test locations, so a run stays out of the user's own data. It has to
    // come before any code that asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    testApplication();
    qputenv("QT_LOGGING_RULES", "tarno.*=false");

    DevServerProcess server;
    server.useInThisProcess();
    QTemporaryDir dirA, dirB, stateB;
    PlatformPlugins platform;
    // Set before the services below are built on the platform object, so none of them starts out
    // with another store.
    platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
    HiveService journal;
    // The settings box is handed to the settings and the peer directory just below, so the store
    // is opened first.
    journal.init(dirA.path());
    AppSettings settings(journal.settingsBox(), platform);
    PeerDirectory peers(journal.settingsBox());
    TailscaleService tailnet(peers, journal.paths());
    TailscaleAuthService registry(tailnet, settings, peers);
    if (!tailnet.initBindings()) {
        std::fprintf(stderr, "bridge not bound\n");
        return 1;
    }
    MemoCommands commands(journal);
    SecurityService security(journal, platform);
    SyncService sync(journal, peers, commands.localChanges(), tailnet, registry, security);
    const QString email = QStringLiteral("bench@example.com");
    await(tailnet.connect(server.authKey(email)));
    // The end of the await does not say how the connection went; the status does.
    if (tailnet.statusNotifier().value() != TailscaleStatus::connected) {
        std::fprintf(stderr, "node A did not come up\n");
        return 1;
    }

    const auto ffi = tailnet.binding();
    // Node B lives in the same process and binding as node A and differs by its handle. Directory,
    // host name, control URL and key are all set before up(), and the key is requested for the
    // same email as A's.
    const int64_t nodeB = ffi->calls.newNode();
    ffi->setDir(nodeB, stateB.path());
    ffi->setHostname(nodeB, QStringLiteral("tarno-linux-benchpeer"));
    ffi->setControlUrl(nodeB, server.url().toString());
    ffi->setAuthKey(nodeB, server.authKey(email));
    if (ffi->calls.up(nodeB) != 0) {
        std::fprintf(stderr, "node B did not come up\n");
        return 1;
    }

    // B has no store of its own: the listener answers from this list of records, and its base path
    // is an empty directory because the memos carry no files.
    SyncSnapshot b;
    b.basePath = dirB.path();
    const DateTime start = *DateTime::parseIso(u"2026-01-01T08:00:00.000");
    for (int i = 0; i < count; ++i) {
        // One memo a minute: with 10,000 memos the last lies 9,999 minutes after the first, almost
        // seven days.
        const DateTime t = start.addSecs(i * 60);
        // A new UUID for each memo keeps them distinct, so the number that arrives can be compared
        // with count.
        Memo m(QUuid::createUuid().toString(QUuid::WithoutBraces), t, t,
               QStringLiteral("Memo number %1 with a line of ordinary text in it").arg(i), t);
        m.linkCardUrls = {QStringLiteral("https://example.com/")};
        b.memos.append(storedRecord(m));
    }
    // The snapshot is moved into the worker, so b must not be used after this line.
    SyncListenerWorker listener(ffi, nodeB, std::move(b));
    QObject context;
    bool listening = false;
    // The context object belongs to the main thread, so Qt runs the lambda there and the plain
    // bool needs no lock. Connecting before start() means the handle message cannot be missed, and
    // the "or" keeps the flag set when other messages follow.
    QObject::connect(&listener, &SyncWorker::message, &context, [&](const SyncWorkerMessage &m) {
        listening = listening || std::holds_alternative<SyncWorkerMessages::ListenerHandle>(m);
    });
    listener.start();
    // The message is delivered by this thread's event loop, so the wait has to turn it instead of
    // just sleeping.
    while (!listening) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    // B's addresses can be read now that its node is up, and its listener already answers, so the
    // pass finds a working peer.
    await(peers.setPeerDevices({PeerDevice{QStringLiteral("peer-b"), QStringLiteral("B"),
                                           ffi->ips(nodeB), std::nullopt}}));

    // Starting both nodes and building the snapshot stay outside the measured time.
    QElapsedTimer timer;
    timer.start();
    await(sync.triggerSync(), 600000);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // Counted after the clock was read, so listing the store does not add to the pass.
    const auto received = journal.getAllMemos().size();
    printIsoTextCost();
    std::printf("sync of %d memos from empty: %lld arrived in %.2f s = %.0f memos/s (result %s)\n",
                count, static_cast<long long>(received), seconds,
                static_cast<double>(received) / seconds,
                qPrintable(sync.lastSyncResultNotifier().value().value_or(QString())));

    // The worker was given node B's handle, so it is stopped and waited for before that node is
    // closed below.
    listener.stop();
    listener.wait();
    await(tailnet.disconnect());
    ffi->calls.close(nodeB);
    journal.close();
    // Anything but the full number gives exit code 1, so a script can tell an incomplete pass from
    // a slow one.
    return received == count ? 0 : 1;
}
