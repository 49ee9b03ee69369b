/*
 * Passes chunk buffers in a circle between the caller and one worker thread. takeBuffer() hands
 * out a buffer, add() queues it filled, and run() hashes and writes it outside the lock and puts
 * it on the free list, waking takeBuffer() and finish(). A buffer taken but not added does not
 * return to the circle.
 */
#include "core/sync/incoming_file_writer.h"

#include <QFileDevice>

// m_thread is declared last, so run() starts only once the members it uses exist.
IncomingFileWriter::IncomingFileWriter(QFileDevice *file)
    : m_file(file), m_written(file != nullptr), m_thread([this] { run(); }) {}

IncomingFileWriter::~IncomingFileWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_stopping = true;
    }
    m_queued.notify_one();
    m_thread.join();
}

QByteArray IncomingFileWriter::takeBuffer() {
    std::unique_lock lock(m_mutex);
    if (m_free.empty() && m_buffers < kBuffers) {
        ++m_buffers;
        return {};
    }
    m_handled.wait(lock, [this] { return !m_free.empty(); });
    QByteArray buffer = std::move(m_free.back());
    m_free.pop_back();
    return buffer;
}

void IncomingFileWriter::add(QByteArray chunk) {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(chunk));
    }
    m_queued.notify_one();
}

IncomingFileWriter::Outcome IncomingFileWriter::finish() {
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the last chunk may have left it and still be in work, which
    // m_busy shows.
    m_handled.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    return {m_hash.finishHex(), m_written};
}

void IncomingFileWriter::run() {
    for (;;) {
        QByteArray chunk;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) {
                return;
            }
            chunk = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
        }
        m_hash.add(chunk);
        // After a failed write the rest is still hashed, so the peer gets its answer.
        m_written = m_written && m_file->write(chunk) == chunk.size();
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back(std::move(chunk));
            m_busy = false;
        }
        m_handled.notify_all();
    }
}
