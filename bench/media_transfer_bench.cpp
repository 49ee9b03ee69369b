// Rate of one large attachment through MediaTransfer over the stand-in bridge (SHA-256
// pass, fileHeader, 1 MiB chunk frames in ≤ 32 KiB bridge writes, receiver hashing into
// a temporary file, final rename) against a plain TCP copy of the same file over
// loopback in the same run, with the same disk reads and writes. Also the peak resident
// memory the transfer adds to the process (both ends run in it, so this bounds the
// receiver's), and the floor the wire format sets: the header carries the file's digest,
// so the sender reads and hashes the whole file before its first chunk, and the receiver
// hashes every byte again. Usage: media_transfer_bench [MiB], default 256.

#include "support/dev_server_process.h"

#include "core/journal/memo.h"
#include "core/security/sha256_hasher.h"
#include "core/sync/media_transfer.h"
#include "core/sync/sync_protocol.h"
#include "core/tailnet/tailscale_ffi.h"
#include "support/await.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1 << 20;

qint64 statusKiB(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stoll(line.substr(std::strlen(field)));
        }
    }
    return -1;
}

// CPU seconds of the whole process (every thread) so far.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void makeFile(const QString &path, qint64 size) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(kMiB, Qt::Uninitialized);
    for (qint64 done = 0; done < size; done += block.size()) {
        for (qsizetype i = 0; i < block.size(); i += 8) {
            block[i] = static_cast<char>((done + i) >> 7);
        }
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    }
}

// The baseline: read the file in 1 MiB pieces, send them over loopback TCP, write them.
double plainCopySeconds(const QString &from, const QString &to) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(server, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    ::listen(server, 1);
    ::getsockname(server, reinterpret_cast<sockaddr *>(&sa), &len);
    QElapsedTimer timer;
    timer.start();
    auto sending = std::async(std::launch::async, [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        QFile in(from);
        in.open(QIODevice::ReadOnly);
        QByteArray buf(kMiB, Qt::Uninitialized);
        for (qint64 n; (n = in.read(buf.data(), buf.size())) > 0;) {
            for (qint64 off = 0; off < n;) {
                off +=
                    std::max<ssize_t>(0, ::send(fd, buf.constData() + off, n - off, MSG_NOSIGNAL));
            }
        }
        ::close(fd);
    });
    const int conn = ::accept(server, nullptr, nullptr);
    QFile out(to);
    out.open(QIODevice::WriteOnly);
    QByteArray buf(kMiB, Qt::Uninitialized);
    for (ssize_t n; (n = ::recv(conn, buf.data(), buf.size(), 0)) > 0;) {
        out.write(buf.constData(), n);
    }
    out.close();
    sending.get();
    ::close(conn);
    ::close(server);
    return timer.nsecsElapsed() / 1e9;
}

// The sender's pass before its header: read the file in 1 MiB pieces and hash them.
double hashPassSeconds(const QString &path) {
    QElapsedTimer timer;
    timer.start();
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    QByteArray buf(kMiB, Qt::Uninitialized);
    Sha256Hasher hash;
    for (qint64 n; (n = in.read(buf.data(), buf.size())) > 0;) {
        hash.add(QByteArrayView(buf.constData(), n));
    }
    hash.finishHex();
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char **argv) {
    testApplication();
    const qint64 size = (argc > 1 ? std::atoll(argv[1]) : 256) * kMiB;
    QTemporaryDir from, to, baseline, state;
    const QString path = QStringLiteral("files/big.bin");
    QDir().mkpath(from.filePath(QStringLiteral("files")));
    makeFile(from.filePath(path), size);

    DevServerProcess server;
    QString error;
    const auto ffi = TailscaleFFI::loadFrom(QStringLiteral(TARNO_BRIDGE_PATH), &error);
    if (!ffi) {
        std::fprintf(stderr, "bridge: %s\n", qPrintable(error));
        return 1;
    }
    const int64_t node = ffi->calls.newNode();
    ffi->setDir(node, state.path());
    ffi->setControlUrl(node, server.url().toString());
    ffi->setAuthKey(node, server.authKey(QStringLiteral("bench@example.com")));
    if (ffi->calls.up(node) != 0) {
        std::fprintf(stderr, "up: %s\n", qPrintable(ffi->errorMessage(node)));
        return 1;
    }
    const int64_t listener = ffi->listenTcp(node, QStringLiteral(":19023"));
    const int64_t senderConn = ffi->dialTcp(node, ffi->ips(node) + QStringLiteral(":19023"));
    const int64_t receiverConn = ffi->calls.accept(listener, node);
    SyncProtocol sender(ffi, senderConn, node), receiver(ffi, receiverConn, node);
    Memo memo;
    memo.filePaths = {path};

    const double cpuBeforePlain = cpuSeconds();
    const double plain =
        plainCopySeconds(from.filePath(path), baseline.filePath(QStringLiteral("copy")));

    const double plainCpu = cpuSeconds() - cpuBeforePlain;
    const double cpuBeforeHash = cpuSeconds();
    const double hashPass = hashPassSeconds(from.filePath(path));
    const double hashCpu = cpuSeconds() - cpuBeforeHash;
    resetPeakRss();
    const double cpuBeforeBridged = cpuSeconds();
    const qint64 idleKiB = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    auto sending = std::async(std::launch::async, [&] {
        MediaTransfer::sendMediaFiles(sender, memo, from.path());
        sender.flush();  // the end marker is only queued
    });
    bool stored = false;
    MediaTransfer::receiveMediaFiles(
        receiver, to.path(), [&](const QString &p, const QString &temp) {
            stored = MediaTransfer::storeReceivedFile(to.path(), p, temp);
        });
    sending.get();
    const double bridged = timer.nsecsElapsed() / 1e9;
    const double bridgedCpu = cpuSeconds() - cpuBeforeBridged;
    const qint64 peakKiB = statusKiB("VmHWM:");

    const double mib = static_cast<double>(size) / kMiB;
    std::printf("attachment of %.0f MiB, stored: %s\n", mib, stored ? "yes" : "NO");
    std::printf("plain TCP copy over loopback: %8.1f MiB/s\n", mib / plain);
    std::printf("MediaTransfer over bridge:    %8.1f MiB/s\n", mib / bridged);
    std::printf("ratio: %.2f (target >= 0.6)\n", plain / bridged);
    // On a loaded machine the wall-clock ratio mostly measures scheduling delays; the
    // CPU cost per byte does not depend on the load.
    std::printf("CPU seconds: plain %.2f, bridge %.2f (ratio %.2f)\n", plainCpu, bridgedCpu,
                plainCpu / bridgedCpu);
    // Both ends hash every byte, the sender before its header: its pass, then a transfer no
    // shorter than the plain copy or the receiver's hashing. On the CPU, the plain copy's
    // work and two passes.
    const double floor = hashPass + std::max(plain, hashPass);
    std::printf("SHA-256 pass over the file: %.2f s, %.2f CPU s\n", hashPass, hashCpu);
    std::printf("floor: %.2f s (ratio at most %.2f), %.2f CPU s (CPU ratio at most %.2f)\n", floor,
                plain / floor, plainCpu + 2 * hashCpu, plainCpu / (plainCpu + 2 * hashCpu));
    std::printf("peak resident memory above idle: %.1f MiB (target < 64)\n",
                static_cast<double>(peakKiB - idleKiB) / 1024.0);
    ffi->calls.closeConn(senderConn);
    ffi->calls.closeConn(receiverConn);
    ffi->calls.close(node);
    return stored ? 0 : 1;
}
