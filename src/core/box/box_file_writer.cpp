/*
 * Runs the appends, compactions and clears of one box file on a writer thread. Callers queue jobs
 * under m_mutex; run() takes the whole queue at once, hands neighbouring appends to runAppends()
 * together, carries out the other jobs in queue order and passes the outcomes to the sink in one
 * call. m_length marks the end of the acknowledged bytes: appended frames are written beyond it,
 * and it moves only after they are synced. Compaction scans the file for live frames, copies them
 * to a second file and renames that over the box, which replaces m_fd and resets the counts.
 */
#include "core/box/box_file_writer.h"

#include "core/box/box_error.h"
#include "core/box/box_files.h"
#include "core/box/box_format.h"
#include "core/box/box_frame_encoder.h"
#include "core/box/box_log.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

using namespace BoxFormat;

// The compaction path is built from the member, not the parameter, which has been moved from by
// then; this relies on m_boxPath being declared before m_compactionPath. The added letter keeps
// both files in one directory, so the later rename stays within it.
BoxFileWriter::BoxFileWriter(QString boxName, QString boxPath, int fd, qint64 fileLength,
                             qint64 liveFrames, qint64 deadFrames,
                             const BoxAdapterRegistry *registry)
    : m_boxName(std::move(boxName)),
      m_boxPath(std::move(boxPath)),
      m_compactionPath(m_boxPath + u'c'),
      m_encoder(registry, kEncodeReserveBytes),
      m_fd(fd),
      m_length(fileLength),
      m_liveFrames(liveFrames),
      m_deadFrames(deadFrames) {}

BoxFileWriter::~BoxFileWriter() {
    stop();
}

void BoxFileWriter::start(OutcomeSink sink) {
    // Set before the thread exists, so run() can read it without the lock.
    m_sink = std::move(sink);
    m_thread = std::thread([this] { run(); });
}

void BoxFileWriter::append(quint64 ticket, std::vector<BoxChange> &changes) {
    const auto takeChanges = [&changes, ticket](Job &job) {
        job.changes.insert(job.changes.end(), std::make_move_iterator(changes.begin()),
                           std::make_move_iterator(changes.end()));
        // Stores where this write's changes end in the merged list. Writes of 3 and then 2 changes
        // store 3 and 5, which runAppends() reads back as [0, 3) and [3, 5).
        job.writes.emplace_back(ticket, job.changes.size());
        changes.clear();
    };
    {
        std::lock_guard lock(m_mutex);
        // An append the thread has not taken yet absorbs this one, so a burst of small
        // writes costs one job and one wake-up; the batch goes out in order all the same.
        if (!m_queue.empty() && m_queue.back().op == Op::append) {
            // Only the last job may absorb the write: joining an append further forward would
            // carry it past a compact or clear queued in between. The lock must be held
            // throughout, since run() swaps the queue out under it.
            takeChanges(m_queue.back());
            return;
        }
    }
    Job job{Op::append, 0, {}, {}};
    takeChanges(job);
    enqueue(std::move(job));
}

void BoxFileWriter::compact(quint64 ticket) {
    enqueue({Op::compact, ticket, {}, {}});
}

void BoxFileWriter::clear(quint64 ticket) {
    enqueue({Op::clear, ticket, {}, {}});
}

void BoxFileWriter::flush(quint64 ticket) {
    enqueue({Op::flush, ticket, {}, {}});
}

void BoxFileWriter::enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void BoxFileWriter::stop() {
    // A thread that was never started or is already joined is skipped, so the destructor can call
    // this after an explicit stop().
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // The descriptor is closed only after the join, because jobs still draining use it.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

QString BoxFileWriter::failure(const QString &operation, const QString &error) const {
    const QString message =
        QStringLiteral("Could not %1 box \"%2\": %3").arg(operation, m_boxName, error);
    qCWarning(lcBoxStore).noquote() << QStringLiteral("[BoxStore] ") + message;
    return message;
}

void BoxFileWriter::run() {
    for (;;) {
        std::deque<Job> jobs;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // An empty queue here means m_stopping is set. With jobs still waiting, the loop runs
            // them first and ends on a later pass.
            if (m_queue.empty()) {
                return;
            }
            // Swapping keeps the lock short: callers can queue new jobs while this batch is on
            // disk.
            jobs.swap(m_queue);
        }
        QList<Outcome> outcomes;
        outcomes.reserve(static_cast<qsizetype>(jobs.size()));
        std::vector<Job *> appends;
        const auto runPendingAppends = [&] {
            if (!appends.empty()) {
                runAppends(appends, outcomes);
                appends.clear();
            }
        };
        for (Job &job : jobs) {
            if (job.op == Op::append) {
                appends.push_back(&job);
                continue;
            }
            // Appends queued before this job must reach the file first, or a clear would leave
            // changes behind that were issued before it.
            runPendingAppends();
            QString error;
            // A flush matches neither branch: reaching this point is its whole work. Its outcome
            // carries no error even when earlier appends failed, since those report under their
            // own tickets.
            try {
                if (job.op == Op::compact) {
                    compactFile();
                } else if (job.op == Op::clear) {
                    runClear();
                }
            } catch (const BoxError &e) {
                const bool compacting = job.op == Op::compact;
                const QString logged = failure(
                    compacting ? QStringLiteral("compact") : QStringLiteral("clear"), e.message());
                error = compacting ? e.message() : logged;
            }
            outcomes.append(Outcome{job.ticket, error});
        }
        runPendingAppends();
        m_sink(std::move(outcomes));
    }
}

// Encodes the writes, puts their frames after m_length, syncs once and only then moves m_length
// and the counts. Until that point a failure can be undone by cutting the file at m_length.
void BoxFileWriter::runAppends(const std::vector<Job *> &jobs, QList<Outcome> &outcomes) {
    struct Frame {
        quint32 length;
        bool deletes;
        bool replaces;
    };
    std::vector<Frame> frames;
    // Each write's ticket with its encoding error, or an empty one when it was encoded.
    std::vector<Outcome> writes;
    // Encoded frames go out whenever whole writes pass the flush size, so a large batch
    // never needs a buffer of its own size; one fdatasync still covers the batch.
    qint64 written = 0;
    // A closed descriptor starts the batch as failed: nothing is encoded or written, yet each
    // ticket is still collected below and gets its outcome.
    int err = m_fd < 0 ? EBADF : 0;
    const auto writeEncoded = [&] {
        const QByteArrayView data = m_encoder.bytes();
        if (err == 0 && !data.isEmpty()) {
            // `written` counts the batch's bytes already sent, so with m_length at 1000 and 300
            // bytes out, the next piece goes to 1300.
            err = BoxFiles::writeAllAt(m_fd, data.data(), data.size(), m_length + written);
            written += data.size();
        }
        m_encoder.clear();
    };
    m_encoder.clear();
    for (const Job *job : jobs) {
        size_t begin = 0;
        for (const auto &[ticket, end] : job->writes) {
            const qsizetype bytesMark = m_encoder.size();
            const size_t framesMark = frames.size();
            try {
                for (size_t i = begin; err == 0 && i < end; ++i) {
                    const BoxChange &change = job->changes[i];
                    const BoxValue *value = change.value ? &*change.value : nullptr;
                    const quint32 length = BoxFrameEncoder::append(m_encoder, change.key, value);
                    frames.push_back({length, value == nullptr, change.replaces});
                }
                writes.push_back({ticket, QString()});
            } catch (const BoxError &e) {
                // Drops the frames this write had already encoded, in the buffer and in the list
                // alike, so that the lengths added to m_length later match the bytes in the file.
                m_encoder.truncate(bytesMark);
                frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(framesMark),
                             frames.end());
                writes.push_back({ticket, failure(QStringLiteral("write"), e.message())});
            }
            // Checked only between writes. Sending part of a write would put bytes on disk that
            // truncate(bytesMark) could no longer take back if a later change failed to encode.
            if (m_encoder.size() >= kEncodeFlushBytes) {
                writeEncoded();
            }
            begin = end;
        }
    }
    writeEncoded();
    if (err == 0 && written > 0 && ::fdatasync(m_fd) != 0) {
        err = errno;
    }
    if (err != 0) {
        // The frames may be partly on disk; cutting them off keeps the file equal to
        // what earlier, acknowledged writes left.
        if (m_fd >= 0 && ::ftruncate(m_fd, m_length) == 0) {
            ::fdatasync(m_fd);
        }
        const QString error = failure(QStringLiteral("write"), BoxFiles::errnoText(err));
        for (Outcome &write : writes) {
            // A write that failed to encode keeps its own, more exact error.
            outcomes.append(Outcome{write.ticket, write.error.isEmpty() ? error : write.error});
        }
        return;
    }

    // A change issued after a write that later failed may count a key as replaced that the
    // file never held; the counts only time compaction, which counts afresh.
    for (const Frame &frame : frames) {
        // From 10 live and 0 dead frames, replacing a value gives 10 and 1, deleting a held key
        // then gives 9 and 2, and adding a new key gives 10 and 2. Deleting a key that held
        // nothing changes neither count.
        if (frame.replaces) {
            ++m_deadFrames;
            m_liveFrames -= frame.deletes ? 1 : 0;
        } else {
            m_liveFrames += frame.deletes ? 0 : 1;
        }
        m_length += frame.length;
    }
    for (Outcome &write : writes) {
        outcomes.append(std::move(write));
    }

    if (compactionDue()) {
        try {
            compactFile();
        } catch (const BoxError &e) {
            // The batch is already synced and its outcomes stand, so a failed compaction is only
            // logged.
            failure(QStringLiteral("compact"), e.message());
        }
    }
}

bool BoxFileWriter::compactionDue() const {
    const auto live = static_cast<double>(m_liveFrames);
    // Both limits must be passed: the first spares a box with few dead frames, the second lets a
    // box with many live frames gather more. Multiplying instead of dividing also copes with no
    // live frames.
    return m_deadFrames > kCompactionMinDeadFrames &&
           static_cast<double>(m_deadFrames) > kCompactionMinDeadRatio * live;
}

std::vector<BoxFrameSlot> BoxFileWriter::liveFrames() const {
    if (m_fd < 0) {
        throw BoxError(BoxFiles::errnoText(EBADF));
    }
    // Every frame up to its key: length, key kind, key length and at most 255 key bytes.
    constexpr qsizetype kHeadBytes = kLengthBytes + 2 + kMaxTextKeyBytes;
    QByteArray buffer(kCompactionBufferBytes, Qt::Uninitialized);
    qint64 bufferAt = 0;
    qsizetype buffered = 0;
    // The bytes [pos, pos + n) of the file, reading on from `pos` when the buffer lacks them.
    const auto bytesAt = [&](qint64 pos, qsizetype n) {
        // A position outside the window restarts it there, so large values are skipped rather than
        // read through. The returned pointer holds only until the next call, and `n` must fit the
        // buffer.
        if (pos < bufferAt || pos + n > bufferAt + buffered) {
            bufferAt = pos;
            buffered = 0;
            while (buffered < n) {
                const ssize_t got =
                    ::pread(m_fd, buffer.data() + buffered,
                            static_cast<size_t>(buffer.size() - buffered), bufferAt + buffered);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got <= 0) {
                    throw BoxError(got == 0 ? QStringLiteral("Unexpected EOF.")
                                            : BoxFiles::errnoText(errno));
                }
                buffered += got;
            }
        }
        return buffer.constData() + (pos - bufferAt);
    };
    // Each put frame in file order, with its length set to 0 once a later frame of its key
    // leaves it dead; the key's latest put frame by key.
    std::vector<BoxFrameSlot> frames;
    QHash<BoxKey, size_t> latest;
    for (qint64 pos = 0; pos < m_length;) {
        const qsizetype head = static_cast<qsizetype>(std::min<qint64>(kHeadBytes, m_length - pos));
        const char *at = bytesAt(pos, head);
        const quint32 length = head < kLengthBytes ? 0 : qFromLittleEndian<quint32>(at);
        // Besides catching damage, the minimum keeps the scan moving: a length of 0 would leave
        // `pos` where it is forever.
        if (length < kMinFrameBytes || length > m_length - pos) {
            throw BoxError(QStringLiteral("Damaged frame at byte %1.").arg(pos));
        }
        const qsizetype keyRoom = std::min<qsizetype>(head, length - kChecksumBytes) - kLengthBytes;
        BoxReader reader(at + kLengthBytes, keyRoom, nullptr);
        const BoxKey key = reader.readKey();
        // When the checksum directly follows the key there is no value, so the frame is a delete.
        const bool deletes = kLengthBytes + reader.position() + kChecksumBytes == length;
        if (const auto it = latest.constFind(key); it != latest.cend()) {
            // The entry is marked rather than erased, because `latest` holds indices into this
            // list. For put a, put b, put a, delete b, only the second put of a keeps its length.
            frames[*it].length = 0;
        }
        if (deletes) {
            latest.remove(key);
        } else {
            latest.insert(key, frames.size());
            frames.push_back({pos, length});
        }
        pos += length;
    }
    std::erase_if(frames, [](const BoxFrameSlot &frame) { return frame.length == 0; });
    return frames;
}

void BoxFileWriter::compactFile() {
    compactNow(liveFrames());
}

void BoxFileWriter::runClear() {
    if (m_fd < 0) {
        throw BoxError(BoxFiles::errnoText(EBADF));
    }
    if (::ftruncate(m_fd, 0) != 0 || ::fdatasync(m_fd) != 0) {
        throw BoxError(BoxFiles::errnoText(errno));
    }
    // The next append now starts at the first byte of the file.
    m_length = 0;
    m_liveFrames = 0;
    m_deadFrames = 0;
}

void BoxFileWriter::compactNow(std::vector<BoxFrameSlot> live) {
    if (m_fd < 0) {
        throw BoxError(BoxFiles::errnoText(EBADF));
    }
    std::sort(live.begin(), live.end(),
              [](const BoxFrameSlot &a, const BoxFrameSlot &b) { return a.offset < b.offset; });

    // O_TRUNC discards whatever an earlier, interrupted compaction left under this name.
    const int out = BoxFiles::createPrivate(m_compactionPath, O_WRONLY | O_TRUNC);
    if (out < 0) {
        throw BoxError(BoxFiles::errnoText(errno));
    }
    QByteArray buffer(kCompactionBufferBytes, Qt::Uninitialized);
    qint64 buffered = 0;
    qint64 written = 0;
    const auto flushBuffer = [&] {
        if (const int err = BoxFiles::writeAllAt(out, buffer.constData(), buffered, written)) {
            ::close(out);
            throw BoxError(BoxFiles::errnoText(err));
        }
        written += buffered;
        buffered = 0;
    };
    for (const BoxFrameSlot &frame : live) {
        qint64 from = frame.offset;
        qint64 left = frame.length;
        while (left > 0) {
            if (buffered == buffer.size()) {
                flushBuffer();
            }
            // Frames are packed without gaps and may straddle buffers: with 80 of 100 bytes
            // filled, a frame of 50 is read as 20, then 30 after a flush.
            const qint64 chunk = std::min(left, buffer.size() - buffered);
            const ssize_t n =
                ::pread(m_fd, buffer.data() + buffered, static_cast<size_t>(chunk), from);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ::close(out);
                throw BoxError(n == 0 ? QStringLiteral("Could not compact box: Unexpected EOF.")
                                      : BoxFiles::errnoText(errno));
            }
            buffered += n;
            from += n;
            left -= n;
        }
    }
    flushBuffer();
    // The copy must be on disk before the rename, or a crash could leave the box's name on a file
    // with missing contents.
    if (::fsync(out) != 0) {
        const int err = errno;
        ::close(out);
        throw BoxError(BoxFiles::errnoText(err));
    }
    ::close(out);

    BoxFiles::replace(m_compactionPath, m_boxPath);
    // From here on the compacted file is the box; reopen it and move the slots.
    ::close(m_fd);
    // Opening may throw; with -1 in place, later jobs fail with EBADF instead of using a
    // descriptor number that is already closed.
    m_fd = -1;
    m_fd = BoxFiles::openReadWrite(m_boxPath, false);
    m_length = written;
    m_liveFrames = static_cast<qint64>(live.size());
    m_deadFrames = 0;
}
