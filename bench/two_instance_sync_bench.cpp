// End-to-end rate of a first sync between two tarno programs: A holds 10,000 memos
// without files, B starts empty with A as its only peer, and the pass B runs when its
// node comes up pulls them all. The time runs from B's start until B's memo box on disk
// holds every memo and the pass has recorded A as synced. The baseline is the same run
// against A with no memos (program start, node up, an empty exchange), measured first
// in the same run. Usage: two_instance_sync_bench [memos].

#include "bench_text.h"
#include "support/dev_server_process.h"
#include "support/tarno_instance.h"

#include "core/journal/hive_service.h"
#include "core/tailnet/peer_directory.h"
#include "support/await.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kTimeoutMs = 600000;

// Starts a fresh B with `a` as its only peer; the seconds until `memos` memos are on
// its disk and the pass has settled A, or a negative value on failure.
double firstSync(const DevServerProcess &server, const QString &email, const TarnoInstance &a,
                 int memos) {
    TarnoInstance b(server, email);
    b.prepare([&](HiveService &journal, SecurityService &) {
        await(PeerDirectory(journal.settingsBox())
                  .setPeerDevices({PeerDevice{QStringLiteral("hs-a"), QStringLiteral("A"),
                                              a.address(), std::nullopt}}));
    });
    QElapsedTimer timer;
    timer.start();
    b.start();
    // The small settings box first: the memos are all in once the pass has settled A.
    const bool synced = TarnoInstance::waitUntil(
        [&] {
            const QList<PeerDevice> peers = b.peerDevices();
            return !peers.isEmpty() && peers[0].lastSyncTime && b.memos().size() == memos;
        },
        kTimeoutMs, {&a, &b});
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!synced) {
        std::fprintf(stderr, "B did not sync:\n%s\n", qPrintable(b.errorOutput()));
        return -1;
    }
    return seconds;
}

}  // namespace

int main(int argc, char **argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    testApplication();
    qputenv("QT_LOGGING_RULES", "tarno.*=false");
    DevServerProcess server;
    const QString email = QStringLiteral("bench@example.com");

    TarnoInstance a(server, email);
    a.prepare();
    a.start();
    if (!a.waitUntilServing(30000)) {
        std::fprintf(stderr, "A does not serve:\n%s\n", qPrintable(a.errorOutput()));
        return 1;
    }
    const double baseline = firstSync(server, email, a, 0);

    a.stop();
    a.prepare([count](HiveService &journal, SecurityService &) {
        QRandomGenerator rng(7);
        const DateTime start = *DateTime::parseIso(u"2026-01-01T08:00:00.000");
        QFuture<void> last;
        for (int i = 0; i < count; ++i) {
            const DateTime t = start.addSecs(i * 600);
            last = journal.addMemo(Memo(Memo::newId(), t, t, BenchText::memoText(rng), t));
        }
        await(last, kTimeoutMs);
    });
    a.start();
    if (!a.waitUntilServing(30000)) {
        std::fprintf(stderr, "A does not serve:\n%s\n", qPrintable(a.errorOutput()));
        return 1;
    }
    const double full = firstSync(server, email, a, count);
    a.stop();
    if (baseline < 0 || full < 0) {
        return 1;
    }
    std::printf(
        "first sync of %d memos between two programs: %.2f s end to end = %.0f memos/s\n"
        "baseline (same run, no memos): %.2f s; beyond the baseline %.2f s = %.0f memos/s\n",
        count, full, count / full, baseline, full - baseline, count / (full - baseline));
    return 0;
}
