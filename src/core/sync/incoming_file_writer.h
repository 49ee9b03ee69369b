#pragma once

#include "core/security/sha256_hasher.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QFileDevice;

// Digests and writes the chunks of one received file on a thread of its own, so that the
// connection thread reads the next chunk while the previous ones are hashed and written.
// Chunks are handled in the order they are added. At most kBuffers chunk buffers exist,
// which bounds what a fast sender makes this side hold: the connection thread waits for
// a free buffer instead.
class IncomingFileWriter {
public:
    static constexpr int kBuffers = 4;

    // Chunks go to `file`, open for writing, or only into the digest when it is null. The
    // file is used by the writer's thread until finish() returns or the writer is gone.
    explicit IncomingFileWriter(QFileDevice *file);
    // Drops the chunks not yet handled and ends the thread.
    ~IncomingFileWriter();
    IncomingFileWriter(const IncomingFileWriter &) = delete;
    IncomingFileWriter &operator=(const IncomingFileWriter &) = delete;

    // A buffer to read the next chunk into, keeping the capacity of a chunk handled
    // before; blocks while every buffer is queued.
    QByteArray takeBuffer();
    void add(QByteArray chunk);

    struct Outcome {
        QString sha256;  // of every chunk added, as lowercase hexadecimal
        bool written = false;
    };
    // Waits for every chunk added, then ends the writer: nothing may be added afterwards.
    Outcome finish();

private:
    void run();

    std::mutex m_mutex;  // guards m_queue, m_free, m_buffers, m_busy and m_stopping
    std::condition_variable m_queued;
    std::condition_variable m_handled;
    std::deque<QByteArray> m_queue;
    std::vector<QByteArray> m_free;
    int m_buffers = 0;    // made so far, at most kBuffers
    bool m_busy = false;  // the thread holds a chunk taken from m_queue
    bool m_stopping = false;

    // Owned by the thread while chunks are queued or in hand.
    QFileDevice *m_file;
    bool m_written = true;
    Sha256Hasher m_hash;

    std::thread m_thread;
};
