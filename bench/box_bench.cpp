// Box store figures, as ratios against baselines measured in the same run:
//   open:  opening a box of 100,000 memos vs reading the file and checking every frame's
//          CRC (target <= 2.5); resident memory added by the open vs the file size (<= 2)
//   puts:  10,000 single-memo puts issued back to back, then awaited, vs writing the same
//          bytes with one append and one fdatasync (target <= 1.5)
// TARNO_BENCH_MEMOS sets another number of memos for the open (e.g. 1000000).
// Opening is measured in a fresh child process so that memory freed while building the
// file cannot hide what the open allocates.
#include "core/box/box.h"
#include "core/box/box_codec.h"
#include "core/box/box_format.h"
#include "core/box/box_frame_encoder.h"
#include "core/box/box_store.h"
#include "core/box/crc32.h"
#include "core/common/future_waiter.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "cpu_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kDefaultOpenMemos = 100'000;
constexpr int kPutMemos = 10'000;
constexpr int kBuildBatch = 2'000;
constexpr int kOpenRepeats = 3;

const QString kBoxName = QStringLiteral("memos");

// Minor page faults of the calling thread: on a virtual machine each can cost microseconds,
// and fresh memory for the records and their futures is a large share of the puts.
long threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

int openMemos() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TARNO_BENCH_MEMOS", &ok);
    return ok && n > 0 ? n : kDefaultOpenMemos;
}

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

QString mixedText(QRandomGenerator &rng, int length) {
    static const QString english =
        QStringLiteral("the quick brown fox jumps over lazy dogs meeting notes ");
    QString out;
    out.reserve(length);
    while (out.size() < length) {
        if (rng.bounded(2) == 0) {
            const int words = rng.bounded(1, 6);
            for (int w = 0; w < words && out.size() < length; ++w) {
                out += QChar(0xAC00 + rng.bounded(11172));
                out += QChar(0xAC00 + rng.bounded(11172));
                out += u' ';
            }
        } else {
            const int from = rng.bounded(static_cast<int>(english.size()) - 12);
            out += english.mid(from, rng.bounded(4, 12));
        }
    }
    out.truncate(length);
    return out;
}

Memo realisticMemo(QRandomGenerator &rng, int n) {
    const DateTime day =
        DateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(n) * 3'600'000, false);
    Memo m(Memo::newId(), day, day.addSecs(rng.bounded(86400)),
           mixedText(rng, rng.bounded(20, 501)), day.addSecs(rng.bounded(86400)));
    const int extraTimes = rng.bounded(0, 3);  // 3 to 5 date-times in all
    if (extraTimes > 0) {
        m.updatedAt = day.addSecs(90000);
    }
    if (extraTimes > 1) {
        m.quotedMemoDate = day.addDays(-1);
        m.quotedMemoId = Memo::newId();
    }
    const int attachments = rng.bounded(0, 5);
    for (int a = 0; a < attachments; ++a) {
        const QString file = Memo::newId().left(13);
        switch (a % 3) {
            case 0:
                m.imagePaths.append(QStringLiteral("images/2024/%1.jpg").arg(file));
                break;
            case 1:
                m.filePaths.append(QStringLiteral("files/%1 회의록.pdf").arg(file));
                break;
            default:
                m.audioPaths.append(QStringLiteral("audio/%1.m4a").arg(file));
                break;
        }
    }
    return m;
}

struct OpenFigures {
    double floorMs = 0;
    double openMs = 0;
    double openCpuMs = 0;  // of all threads: a large box is decoded on several
    qint64 fileBytes = 0;
    qint64 addedKiB = 0;
};

// Reads the file and checks every frame's checksum: what any open must at least do.
double floorMs(const QString &path, qint64 *bytes) {
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data.data() + done, static_cast<size_t>(size - done), done);
        if (n <= 0) {
            break;
        }
        done += n;
    }
    ::close(fd);
    qint64 pos = 0;
    qint64 bad = 0;
    while (pos + 4 <= data.size()) {
        const quint32 len = qFromLittleEndian<quint32>(data.constData() + pos);
        const quint32 stored = qFromLittleEndian<quint32>(data.constData() + pos + len - 4);
        bad += Crc32::compute(data.constData() + pos, len - 4) != stored;
        pos += len;
    }
    *bytes = data.size();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return bad == 0 ? ms : -1;
}

// Child mode: one open of the box in `dir`, in a fresh heap. Prints "openMs addedKiB
// keys cpuMs".
int measureOpen(const QString &dir) {
    BoxStore store(dir);
    store.registerAdapter(std::make_shared<MemoAdapter>());
    const qint64 before = residentKiB();
    const double cpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer timer;
    timer.start();
    Box *box = store.openBox(kBoxName);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    const qint64 after = residentKiB();
    std::printf("%f %lld %lld %f\n", ms, static_cast<long long>(after - before),
                static_cast<long long>(box->length()), cpu);
    return 0;
}

OpenFigures benchOpen(const QString &self) {
    QTemporaryDir dir;
    QRandomGenerator rng(12345);
    {
        BoxStore store(dir.path());
        store.registerAdapter(std::make_shared<MemoAdapter>());
        Box *box = store.openBox(kBoxName);
        for (int start = 0; start < openMemos(); start += kBuildBatch) {
            QList<std::pair<BoxKey, BoxValue>> batch;
            for (int i = start; i < start + kBuildBatch; ++i) {
                Memo m = realisticMemo(rng, i);
                const QString id = m.id;
                batch.append(
                    {id, BoxValue::record(MemoAdapter::kTypeId, StoredMemo(std::move(m)))});
            }
            FutureWaiter::result(box->putAll(batch));
        }
    }
    const QString path = dir.filePath(kBoxName + QStringLiteral(".box"));
    OpenFigures f;
    f.floorMs = 1e18;
    f.openMs = 1e18;
    for (int r = 0; r < kOpenRepeats; ++r) {
        f.floorMs = std::min(f.floorMs, floorMs(path, &f.fileBytes));
        QProcess child;
        child.start(self, {QStringLiteral("--measure-open"), dir.path()});
        child.waitForFinished(-1);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 4 || parts[2].toLongLong() != openMemos()) {
            std::fprintf(stderr, "open child failed\n");
            return {};
        }
        if (parts[0].toDouble() < f.openMs) {
            f.openMs = parts[0].toDouble();
            f.openCpuMs = parts[3].toDouble();
        }
        f.addedKiB = r == 0 ? parts[1].toLongLong() : std::min(f.addedKiB, parts[1].toLongLong());
    }
    return f;
}

void benchPuts() {
    QTemporaryDir dir;
    QRandomGenerator rng(777);
    QList<Memo> memos;
    memos.reserve(kPutMemos);
    for (int i = 0; i < kPutMemos; ++i) {
        memos.append(realisticMemo(rng, i));
    }
    double putsMs = 0;
    double issueMs = 0;
    double issueCpuMs = 0;
    long issueFaults = 0;
    {
        BoxStore store(dir.path());
        store.registerAdapter(std::make_shared<MemoAdapter>());
        Box *box = store.openBox(kBoxName);
        const long faultsStart = threadPageFaults();
        const double cpuStart = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        QList<QFuture<void>> futures;
        futures.reserve(kPutMemos);
        for (const Memo &m : memos) {
            futures.append(box->put(m.id, BoxValue::record(MemoAdapter::kTypeId, StoredMemo(m))));
        }
        issueMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        issueCpuMs = threadCpuMs() - cpuStart;
        issueFaults = threadPageFaults() - faultsStart;
        for (const QFuture<void> &f : futures) {
            FutureWaiter::result(f);
        }
        putsMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

    // The frames of the same records encoded in one go, without I/O: a share of any put
    // that no writing strategy saves.
    double encodeMs = 0;
    {
        BoxAdapterRegistry registry;
        registry.registerAdapter(std::make_shared<MemoAdapter>());
        QList<BoxValue> values;
        values.reserve(kPutMemos);
        for (const Memo &m : memos) {
            values.append(BoxValue::record(MemoAdapter::kTypeId, StoredMemo(m)));
        }
        // Written out whenever it passes the flush size, as the writer thread does; the
        // second pass is timed, so the buffer has grown already, as the thread's has after
        // its first batch.
        BoxWriter writer(&registry, BoxFormat::kEncodeReserveBytes);
        const auto encodeAll = [&] {
            for (qsizetype i = 0; i < memos.size(); ++i) {
                BoxFrameEncoder::append(writer, BoxKey(memos[i].id), &values[i]);
                if (writer.size() >= BoxFormat::kEncodeFlushBytes) {
                    writer.clear();
                }
            }
        };
        encodeAll();
        const double cpuStart = threadCpuMs();
        encodeAll();
        encodeMs = threadCpuMs() - cpuStart;
    }

    QFile written(dir.filePath(kBoxName + QStringLiteral(".box")));
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    const QByteArray copy = QFile::encodeName(dir.filePath(QStringLiteral("baseline.bin")));
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    const bool ok =
        ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size() &&
        ::fdatasync(fd) == 0;
    const double baselineMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ::close(fd);

    std::printf("puts: %d memos, %.1f MB\n", kPutMemos, static_cast<double>(bytes.size()) / 1e6);
    std::printf(
        "  puts issued back to back, all awaited  %9.1f ms (issuing alone %.1f ms, %.1f ms CPU, "
        "%ld page faults)\n",
        putsMs, issueMs, issueCpuMs, issueFaults);
    std::printf("  baseline: one append + one fdatasync   %9.1f ms%s\n", baselineMs,
                ok ? "" : " (failed)");
    std::printf("  encoding the frames alone, no I/O      %9.1f ms CPU\n", encodeMs);
    std::printf("  ratio                                  %9.2f   (target <= 1.5)\n",
                putsMs / baselineMs);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--measure-open")) {
        return measureOpen(args[2]);
    }
    // "open" or "puts" runs that part alone.
    const QString only = args.value(1);
    if (only != QLatin1String("puts")) {
        const OpenFigures open = benchOpen(QCoreApplication::applicationFilePath());
        const double fileMiB = static_cast<double>(open.fileBytes) / (1024.0 * 1024.0);
        std::printf("open: %d memos, %.1f MiB file (best of %d)\n", openMemos(), fileMiB,
                    kOpenRepeats);
        std::printf("  floor: read file + CRC of every frame  %9.1f ms\n", open.floorMs);
        std::printf("  open box                               %9.1f ms (%.1f ms CPU)\n",
                    open.openMs, open.openCpuMs);
        std::printf("  ratio                                  %9.2f   (target <= 2.5)\n",
                    open.openMs / open.floorMs);
        std::printf("  resident memory added by the open      %9.1f MiB\n",
                    static_cast<double>(open.addedKiB) / 1024.0);
        std::printf("  memory / file size                     %9.2f   (target <= 2)\n",
                    static_cast<double>(open.addedKiB) / 1024.0 / fileMiB);
    }
    if (only != QLatin1String("open")) {
        benchPuts();
    }
    return 0;
}
