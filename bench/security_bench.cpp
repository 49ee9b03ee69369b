// Secured spans per second, key derivation against OpenSSL's own command-line tool,
// and a password change over 10,000 memos with what it costs the user-interface thread.
#include "core/journal/hive_service.h"
#include "core/platform/platform_plugins.h"
#include "core/security/crypto.h"
#include "core/security/security_format.h"
#include "core/security/security_service.h"

#include "core/common/future_waiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "cpu_time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMemoCount = 10000;
constexpr int kSegmentsPerMemo = 2;
const QString kSpan = QStringLiteral("card 1234-5678-9012-3456 exp 09/29 cvc 1");  // 40 characters
const QByteArray kSalt(SecurityFormat::kSaltBytes, '\x5a');

SecretKey benchKey() {
    return *SecretKey::fromBytes(QByteArray(SecretKey::kSize, '\x11'));
}

// Baseline: the cipher alone, without nonce drawing, Base64 or the segment text.
void BM_SealOpenRaw(benchmark::State &state) {
    const SecretKey key = benchKey();
    const QByteArray nonce(SecurityFormat::kNonceBytes, '\x01');
    const QByteArray plain = kSpan.toUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crypto::open(key, nonce, Crypto::seal(key, nonce, plain)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SealOpenRaw);

// encryptText + decryptText of one 40-character span; items/s = spans per second.
void BM_SegmentRoundTrip(benchmark::State &state) {
    const SecretKey key = benchKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crypto::decryptSegment(key, Crypto::encryptSegment(key, kSpan)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentRoundTrip);

double g_ourDerivationSeconds = 0;

void BM_Pbkdf2_Ours(benchmark::State &state) {
    QElapsedTimer clock;
    qint64 total = 0;
    for (auto _ : state) {
        clock.start();
        benchmark::DoNotOptimize(Crypto::deriveKey(QStringLiteral("password"), kSalt,
                                                   SecurityFormat::kPbkdf2Iterations));
        total += clock.nsecsElapsed();
    }
    g_ourDerivationSeconds = double(total) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_Pbkdf2_Ours)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same derivation by `openssl kdf`, timed around the whole process; the few
// milliseconds of process start-up are measured with iter:1 and taken off.
double timeOpensslKdf(int iterations) {
    QProcess openssl;
    QElapsedTimer clock;
    clock.start();
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("32"),
         QStringLiteral("-kdfopt"), QStringLiteral("digest:SHA256"), QStringLiteral("-kdfopt"),
         QStringLiteral("pass:password"), QStringLiteral("-kdfopt"),
         QStringLiteral("hexsalt:") + QString::fromLatin1(kSalt.toHex()), QStringLiteral("-kdfopt"),
         QStringLiteral("iter:%1").arg(iterations), QStringLiteral("PBKDF2")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void BM_Pbkdf2_OpensslCli(benchmark::State &state) {
    double total = 0;
    for (auto _ : state) {
        const double startup = timeOpensslKdf(1);
        const double full = timeOpensslKdf(SecurityFormat::kPbkdf2Iterations);
        if (startup < 0 || full < 0) {
            state.SkipWithError("openssl kdf failed");
            return;
        }
        total += full - startup;
    }
    const double cli = total / double(state.iterations());
    state.counters["cli_ms"] = cli * 1e3;
    state.counters["ours_ms"] = g_ourDerivationSeconds * 1e3;
    state.counters["ours_over_cli"] = g_ourDerivationSeconds / cli;
}
BENCHMARK(BM_Pbkdf2_OpensslCli)->Iterations(5)->Unit(benchmark::kMillisecond);

// changePassword over kMemoCount memos of kSegmentsPerMemo segments each. Reports the
// time beyond its two key derivations and the longest stretch the event loop did
// not turn (a 1 ms timer records the gaps between its ticks).
void BM_ChangePassword(benchmark::State &state) {
    QTemporaryDir dir;
    HiveService journal;
    journal.init(dir.path());
    PlatformPlugins platform;
    SecurityService security(journal, platform);
    FutureWaiter::result(security.setupPassword(QStringLiteral("old password")));
    QList<QFuture<void>> writes;
    for (int i = 0; i < kMemoCount; ++i) {
        const DateTime now = DateTime::now();
        Memo memo(Memo::newId(), now, now, QStringLiteral("{{SECURED:0}} and {{SECURED:1}}"), now);
        for (int s = 0; s < kSegmentsPerMemo; ++s) {
            memo.encryptedSegments.append(security.encryptText(kSpan));
        }
        writes.append(journal.addMemo(memo));
    }
    for (const QFuture<void> &write : writes) {
        FutureWaiter::result(write);
    }

    QString from = QStringLiteral("old password");
    QString to = QStringLiteral("new password");
    double beyondKdf = 0;
    qint64 maxGapNs = 0;
    double maxGapCpuMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        double cpuAtTick = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            maxGapNs = std::max(maxGapNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
            const double cpu = threadCpuMs();
            maxGapCpuMs = std::max(maxGapCpuMs, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        cpuAtTick = threadCpuMs();
        ticker.start();
        const bool changed = FutureWaiter::result(security.changePassword(from, to));
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        ticker.stop();
        if (!changed) {
            state.SkipWithError("changePassword refused");
            break;
        }
        beyondKdf = seconds - 2 * g_ourDerivationSeconds;
        std::swap(from, to);
    }
    state.counters["memos"] = kMemoCount;
    state.counters["beyond_kdf_ms"] = beyondKdf * 1e3;
    state.counters["max_ui_gap_ms"] = double(maxGapNs) / 1e6;
    // The same stretch counted in the thread's CPU time: what the event loop itself did
    // between two turns, apart from waiting for a core on a busy machine.
    state.counters["max_ui_gap_cpu_ms"] = maxGapCpuMs;
    journal.close();
}
BENCHMARK(BM_ChangePassword)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
