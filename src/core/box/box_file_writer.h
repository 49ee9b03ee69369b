#pragma once

#include "core/box/box_codec.h"
#include "core/box/box_key.h"
#include "core/box/box_value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Where a frame lies in the box file.
struct BoxFrameSlot {
    qint64 offset = 0;
    quint32 length = 0;
};

// One change of a write: a key with its new value, or without one to delete the key.
struct BoxChange {
    BoxKey key;
    std::optional<BoxValue> value;
    // Whether the key held a value when the change was issued: its frame then leaves the
    // key's earlier frame dead.
    bool replaces = false;
};

// Owns the file side of one open box on a thread of its own: the descriptor and the
// counts of live and dead frames. Where the live frames lie is found by reading the file
// when it is compacted, so an open box keeps no second index of its keys.
//
// Jobs run in the order they were queued. Changes are encoded into frames here, off the
// caller's thread; values are immutable, so the caller's index may share them. All
// appends waiting when the thread wakes go out in one write() and one fdatasync() (group
// commit); on failure the file is cut back to its old length and every append of that
// batch fails. An append that cannot be encoded fails alone. Compaction, when the batch
// pushed the dead frames over the limit, runs before the batch's outcomes are reported,
// so a caller that saw its write finish also sees the compacted file.
class BoxFileWriter {
public:
    struct Outcome {
        quint64 ticket = 0;
        QString error;  // empty on success
    };
    // Called on the writer thread with the outcomes of one batch, in queue order.
    using OutcomeSink = std::function<void(QList<Outcome> &&)>;

    // Takes ownership of `fd`, the box file opened for reading and writing. `registry`
    // is read from the writer thread and must not change while the box is open.
    BoxFileWriter(QString boxName, QString boxPath, int fd, qint64 fileLength, qint64 liveFrames,
                  qint64 deadFrames, const BoxAdapterRegistry *registry);
    ~BoxFileWriter();
    BoxFileWriter(const BoxFileWriter &) = delete;
    BoxFileWriter &operator=(const BoxFileWriter &) = delete;

    void start(OutcomeSink sink);
    // Takes the changes out of `changes`, which keeps its capacity.
    void append(quint64 ticket, std::vector<BoxChange> &changes);
    void compact(quint64 ticket);
    void clear(quint64 ticket);
    // Finishes once every job queued before it has.
    void flush(quint64 ticket);
    // Runs every queued job, then ends the thread and closes the file.
    void stop();

    // Rewrites the file with only the frames of `live`, in file order, on the calling
    // thread; only before start(). Throws BoxError and leaves the box file as it was on
    // failure.
    void compactNow(std::vector<BoxFrameSlot> live);

private:
    enum class Op { append, compact, clear, flush };
    struct Job {
        Op op = Op::flush;
        quint64 ticket = 0;  // compact, clear and flush
        // Appends: the changes of every write merged into this job while it waited, and
        // each write's ticket with the end of its changes.
        std::vector<BoxChange> changes;
        std::vector<std::pair<quint64, size_t>> writes;
    };

    void enqueue(Job job);
    void run();
    void runAppends(const std::vector<Job *> &jobs, QList<Outcome> &outcomes);
    void runClear();
    bool compactionDue() const;
    // The live frames of the file, which holds only intact frames once open. Throws
    // BoxError.
    std::vector<BoxFrameSlot> liveFrames() const;
    // compactNow() of liveFrames().
    void compactFile();
    QString failure(const QString &operation, const QString &error) const;

    const QString m_boxName;
    const QString m_boxPath;
    const QString m_compactionPath;

    std::mutex m_mutex;  // guards m_queue and m_stopping
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;

    // Owned by the writer thread once started.
    BoxWriter m_encoder;
    int m_fd;
    qint64 m_length;
    qint64 m_liveFrames;
    qint64 m_deadFrames;
    OutcomeSink m_sink;
    std::thread m_thread;
};
