#pragma once

#include "core/sync/sync_models.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>

class SyncDeadlines;
struct Memo;
class TailscaleFFI;

// Frames of the sync wire format (sync_format.h) on one bridge connection. Used by one
// worker thread at a time. Every failure raises SyncProtocolError and ends the exchange:
// "read failed" / "write failed" when the connection fails, and a description of what
// was wrong when the peer sent a frame this side cannot read or that exceeds the frame
// limits. A receiver checks a length against its limit before it allocates. Frames go
// out in the order they were written or queued; every read first writes the queued ones.
//
// With deadlines, every frame read or written is marked on them, so the owner of the
// deadlines can cut a peer that keeps a frame waiting.
class SyncProtocol {
public:
    struct Chunk {
        quint32 index = 0;  // as sent; the receiver does not rely on it
        QByteArray data;
    };

    // When the next frame is due.
    enum class Wait {
        frame,   // the whole frame, from the start of the wait
        sender,  // from its first byte: the sender may work for long before it sends
    };

    SyncProtocol(std::shared_ptr<const TailscaleFFI> ffi, int64_t conn, int64_t node,
                 SyncDeadlines *deadlines = nullptr);

    void writeMessage(const SyncMessage &message);
    // Adds the message frame to the output, which goes out with the next write, read or
    // flush(), or by itself once it fills one bridge write: a run of small messages then
    // costs one write rather than one each.
    void queueMessage(const SyncMessage &message);
    // queueMessage() of the memoData message carrying memo.toSyncJson(), encoded from
    // the memo itself.
    void queueMemoData(const Memo &memo);
    // Writes the queued frames.
    void flush();
    SyncMessage readMessage(Wait wait = Wait::frame);
    void writeChunk(quint32 index, QByteArrayView bytes);
    // The chunk's bytes share a buffer that the next call reuses once the caller has let
    // go of them.
    Chunk readChunk();
    // Reads the chunk's bytes into `data`, which keeps its capacity; returns the index.
    quint32 readChunk(QByteArray &data);

    // Whether bytes the peer sent are read already, so that the next read of a frame they
    // begin waits for no more than its rest.
    bool hasReadAhead() const { return m_readAheadAt < m_readAhead.size(); }

    // SHA-256 as 64 lowercase hexadecimal digits.
    static QString computeSHA256Bytes(QByteArrayView bytes);

private:
    // Repeats bridge reads of at most SyncFormat::kMaxIoBytes until `out` is full. Short
    // frames are served from one read of whatever the peer has sent, so a run of small
    // messages costs one bridge read rather than two or three each.
    void readExact(char *out, qsizetype n);
    QByteArray readExact(qsizetype n);
    // One bridge read of at most `n` bytes (n <= kMaxIoBytes); at least one byte.
    qsizetype readSome(char *out, qsizetype n);
    // Moves up to `n` read-ahead bytes to `out`; how many it moved.
    qsizetype takeReadAhead(char *out, qsizetype n);
    // Repeats bridge writes, each continuing from the first byte not yet written.
    void writeAll(QByteArrayView bytes);

    // Queues the frame of the message that `encode` appends to the output.
    template <typename Encode>
    void queueFrame(const Encode &encode);

    // Marks one frame on the deadlines while it lives.
    class Frame;

    std::shared_ptr<const TailscaleFFI> m_ffi;
    int64_t m_conn;
    int64_t m_node;
    SyncDeadlines *m_deadlines;
    QByteArray m_readAhead;  // bytes read past the frame in hand, from m_readAheadAt on
    qsizetype m_readAheadAt = 0;
    QByteArray m_chunkBuffer;
    QByteArray m_output;  // queued frames not yet written
    // The last message read and its text: a repeat (the end marker after every memo
    // without files) is answered without parsing it again.
    QByteArray m_lastBody;
    SyncMessage m_lastMessage;
};
