/*
 * Reads and writes length-prefixed JSON messages and raw chunks over a bridge connection. Outgoing
 * messages are encoded into one buffer that flush() empties, while chunks bypass it; incoming
 * short reads are served from a read-ahead buffer. Because reads and chunk writes flush first, the
 * peer sees frames in call order and is not left waiting for a queued request. Failures are thrown
 * as SyncProtocolError, and the deadline marks are released on the way out.
 */
#include "core/sync/sync_protocol.h"

#include "core/security/sha256_hasher.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_json_writer.h"
#include "core/sync/sync_limits.h"
#include "core/sync/sync_protocol_error.h"
#include "core/tailnet/tailscale_ffi.h"

#include <QJsonDocument>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        // Narrowing the second byte is what rejects the forms that a lead byte alone cannot: E0 80
        // is overlong, ED A0 begins a surrogate, and F4 90 lies above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length test comes first so that p[1] is not read past the end: a lead byte with
        // extra = 2 and two bytes left gives 2 <= 2 and fails.
        if (end - p <= extra || p[1] < lo || p[1] > hi) {
            return false;
        }
        for (int i = 2; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        p += extra + 1;
    }
    return true;
}

QString mib(int64_t bytes) {
    return QString::number(bytes >> 20) + QStringLiteral(" MiB");
}

}  // namespace

// Ties the deadline mark to a scope, so that frameEnded() follows frameStarted() even when a read
// or write throws in between. Not copyable, since a copy would end the same frame twice.
class SyncProtocol::Frame {
public:
    explicit Frame(SyncDeadlines *deadlines) : m_deadlines(deadlines) {
        if (m_deadlines != nullptr) {
            m_deadlines->frameStarted();
        }
    }
    ~Frame() {
        if (m_deadlines != nullptr) {
            m_deadlines->frameEnded();
        }
    }
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

private:
    SyncDeadlines *m_deadlines;
};

SyncProtocol::SyncProtocol(std::shared_ptr<const TailscaleFFI> ffi, int64_t conn, int64_t node,
                           SyncDeadlines *deadlines)
    : m_ffi(std::move(ffi)), m_conn(conn), m_node(node), m_deadlines(deadlines) {}

void SyncProtocol::writeMessage(const SyncMessage &message) {
    queueMessage(message);
    flush();
}

// `encode` may only append to the buffer. The prefix is located by offset, not by pointer, because
// appending can reallocate the buffer.
template <typename Encode>
void SyncProtocol::queueFrame(const Encode &encode) {
    // Encoded in place after a length prefix that is filled in once the length is known.
    const qsizetype start = m_output.size();
    m_output.resize(start + SyncFormat::kLengthPrefixBytes);
    encode(m_output);
    const qsizetype length = m_output.size() - start - SyncFormat::kLengthPrefixBytes;
    if (length > SyncFormat::kMaxMessageBytes) {
        // Removes the oversized frame, prefix included, so that the buffer holds nothing but whole
        // frames.
        m_output.truncate(start);
        throw SyncProtocolError(QStringLiteral("message of ") + QString::number(length) +
                                QStringLiteral(" bytes exceeds ") +
                                mib(SyncFormat::kMaxMessageBytes));
    }
    qToBigEndian(static_cast<quint32>(length), m_output.data() + start);
    if (m_output.size() >= SyncFormat::kMaxIoBytes) {
        flush();
    }
}

void SyncProtocol::queueMessage(const SyncMessage &message) {
    queueFrame([&message](QByteArray &out) { SyncJsonWriter::append(out, message.toJson()); });
}

void SyncProtocol::queueMemoData(const Memo &memo) {
    queueFrame([&memo](QByteArray &out) { SyncJsonWriter::appendMemoData(out, memo); });
}

void SyncProtocol::flush() {
    if (m_output.isEmpty()) {
        return;
    }
    // One mark covers the whole run of queued frames, not each of them.
    const Frame due(m_deadlines);
    writeAll(m_output);
    m_output.resize(0);  // keeps the capacity for the next run of frames
}

SyncMessage SyncProtocol::readMessage(Wait wait) {
    // A request still queued here would leave both ends waiting for each other.
    flush();
    char prefix[SyncFormat::kLengthPrefixBytes];
    qsizetype got = 0;
    if (wait == Wait::sender) {
        // Read before the mark is set, so the time the sender takes to begin does not count
        // against the deadline; the rest of the frame does.
        readExact(prefix, 1);
        got = 1;
    }
    const Frame due(m_deadlines);
    readExact(prefix + got, sizeof prefix - got);
    const quint32 length = qFromBigEndian<quint32>(prefix);
    if (length > SyncFormat::kMaxMessageBytes) {
        throw SyncProtocolError(QStringLiteral("message frame of ") + QString::number(length) +
                                QStringLiteral(" bytes exceeds ") +
                                mib(SyncFormat::kMaxMessageBytes));
    }
    QByteArray body = readExact(length);
    // The emptiness test matters before the first message: an empty frame would equal the empty
    // m_lastBody and return the default ping instead of failing as invalid JSON.
    if (!m_lastBody.isEmpty() && body == m_lastBody) {
        return m_lastMessage;
    }
    if (!isValidUtf8(body)) {
        throw SyncProtocolError(QStringLiteral("message is not valid UTF-8"));
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        throw SyncProtocolError(QStringLiteral("message is not a JSON object"));
    }
    QString error;
    auto message = SyncMessage::fromJson(doc.object(), &error);
    if (!message) {
        throw SyncProtocolError(error);
    }
    // Set only after a successful parse, so that m_lastBody and m_lastMessage belong together
    // whenever the body is not empty.
    m_lastBody = std::move(body);
    m_lastMessage = *message;
    return std::move(*message);
}

void SyncProtocol::writeChunk(quint32 index, QByteArrayView bytes) {
    if (bytes.size() > SyncFormat::kMaxChunkBytes) {
        throw SyncProtocolError(QStringLiteral("chunk of ") + QString::number(bytes.size()) +
                                QStringLiteral(" bytes exceeds ") +
                                mib(SyncFormat::kMaxChunkBytes));
    }
    // The chunk does not pass through m_output, so messages queued earlier have to leave first.
    flush();
    char header[SyncFormat::kChunkHeaderBytes];
    qToBigEndian(index, header);
    // The header holds the index in bytes 0 to 3 and the length in bytes 4 to 7, both big-endian.
    qToBigEndian(static_cast<quint32>(bytes.size()), header + 4);
    const Frame due(m_deadlines);
    writeAll(QByteArrayView(header, sizeof header));
    writeAll(bytes);
}

SyncProtocol::Chunk SyncProtocol::readChunk() {
    Chunk chunk;
    // A chunk of 1 MiB in a fresh allocation each time costs the memory mapping and page
    // faults of a new megabyte per chunk.
    chunk.index = readChunk(m_chunkBuffer);
    // Shares the buffer without copying. If the caller still holds it at the next call, the write
    // access there detaches, and the caller's bytes stay unchanged.
    chunk.data = m_chunkBuffer;
    return chunk;
}

quint32 SyncProtocol::readChunk(QByteArray &data) {
    flush();
    const Frame due(m_deadlines);
    char header[SyncFormat::kChunkHeaderBytes];
    readExact(header, sizeof header);
    const quint32 length = qFromBigEndian<quint32>(header + 4);
    if (length > SyncFormat::kMaxChunkBytes) {
        throw SyncProtocolError(QStringLiteral("chunk frame of ") + QString::number(length) +
                                QStringLiteral(" bytes exceeds ") +
                                mib(SyncFormat::kMaxChunkBytes));
    }
    data.resize(length);
    readExact(data.data(), length);
    return qFromBigEndian<quint32>(header);
}

QString SyncProtocol::computeSHA256Bytes(QByteArrayView bytes) {
    return Sha256Hasher::hex(bytes);
}

// Takes what is buffered, then reads until `n` bytes are there. For n = 8 with 3 bytes buffered,
// it copies 3, refills the buffer and takes up to 5 more, repeating if fewer arrived.
void SyncProtocol::readExact(char *out, qsizetype n) {
    qsizetype got = takeReadAhead(out, n);
    while (got < n) {
        const qsizetype need = n - got;
        // The read-ahead is drained whenever bytes are still needed, so reading directly into
        // `out` cannot overtake buffered bytes.
        if (need >= SyncFormat::kMaxIoBytes) {
            // Chunk payloads go straight to their destination.
            got += readSome(out + got, SyncFormat::kMaxIoBytes);
            continue;
        }
        m_readAhead.resize(SyncFormat::kMaxIoBytes);
        // Shrinks the buffer to the bytes that arrived; hasReadAhead() and takeReadAhead() rely on
        // its size.
        m_readAhead.resize(readSome(m_readAhead.data(), SyncFormat::kMaxIoBytes));
        m_readAheadAt = 0;
        got += takeReadAhead(out + got, need);
    }
}

qsizetype SyncProtocol::readSome(char *out, qsizetype n) {
    const auto want = static_cast<int32_t>(n);
    const int32_t r = m_ffi->calls.read(m_conn, reinterpret_cast<uint8_t *>(out), want, m_node);
    // Zero counts as a failure too; otherwise readExact() would loop without progress.
    if (r < 1) {
        throw SyncProtocolError(QStringLiteral("read failed"));
    }
    // Bounded by the request, so that a larger count cannot carry the caller past its buffer.
    return std::min<qsizetype>(r, want);
}

qsizetype SyncProtocol::takeReadAhead(char *out, qsizetype n) {
    const qsizetype take = std::min(n, m_readAhead.size() - m_readAheadAt);
    if (take > 0) {
        std::memcpy(out, m_readAhead.constData() + m_readAheadAt, static_cast<size_t>(take));
        m_readAheadAt += take;
    }
    return take;
}

QByteArray SyncProtocol::readExact(qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    readExact(out.data(), n);
    return out;
}

void SyncProtocol::writeAll(QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto offer =
            static_cast<int32_t>(std::min<qsizetype>(bytes.size() - done, SyncFormat::kMaxIoBytes));
        // The bridge may accept fewer bytes than offered: with 10 offered and 4 taken, the next
        // round offers the remaining 6. Empty input makes no call at all.
        const int32_t w = m_ffi->calls.write(
            m_conn, reinterpret_cast<const uint8_t *>(bytes.data() + done), offer, m_node);
        if (w < 1) {
            throw SyncProtocolError(QStringLiteral("write failed"));
        }
        done += std::min<qsizetype>(w, offer);
    }
}
