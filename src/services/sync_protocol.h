#pragma once

#include "models/sync_models.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>

class TailscaleFFI;

// Frames of the sync wire format (sync_format.h) on one bridge connection. Used by one
// worker thread at a time. Every failure raises SyncProtocolError and ends the exchange:
// "read failed" / "write failed" when the connection fails, and a description of what
// was wrong when the peer sent a frame this side cannot read or that exceeds the frame
// limits. A receiver checks a length against its limit before it allocates.
class SyncProtocol {
public:
    struct Chunk {
        quint32 index = 0;  // as sent; the receiver does not rely on it
        QByteArray data;
    };

    SyncProtocol(std::shared_ptr<const TailscaleFFI> ffi, int64_t conn, int64_t node);

    void writeMessage(const SyncMessage &message);
    SyncMessage readMessage();
    void writeChunk(quint32 index, QByteArrayView bytes);
    Chunk readChunk();

    // SHA-256 as 64 lowercase hexadecimal digits.
    static QString computeSHA256Bytes(QByteArrayView bytes);

    int64_t connection() const { return m_conn; }

private:
    // Repeats bridge reads of at most SyncFormat::kMaxIoBytes until `out` is full.
    void readExact(char *out, qsizetype n);
    QByteArray readExact(qsizetype n);
    // Repeats bridge writes, each continuing from the first byte not yet written.
    void writeAll(QByteArrayView bytes);

    std::shared_ptr<const TailscaleFFI> m_ffi;
    int64_t m_conn;
    int64_t m_node;
};
