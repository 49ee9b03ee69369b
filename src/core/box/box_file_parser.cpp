/*
 * Turns the bytes of a box file into frames in file order, working around damage. A large file is
 * first cut along its chain of length fields and decoded on several threads; parseRest() then goes
 * on alone from the first offset that this pass could not vouch for. Both entry points use this
 * sequence and differ only in whether frames go to a callback or are returned in chunks. Bytes
 * already read are handed to m_release on the way, if it is set.
 */
#include "core/box/box_file_parser.h"

#include "core/box/box_format.h"
#include "core/box/crc32.h"

#include <QtEndian>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Files from this size on are checked and decoded on several threads; below it,
// starting threads costs more than it saves.
constexpr qsizetype kParallelMinBytes = 1 << 20;
constexpr unsigned kMaxParseThreads = 4;
// How much of a file a parse reads before it lets go of it.
constexpr qint64 kReleaseStride = 4 << 20;

}  // namespace

using namespace BoxFormat;

// Counts only damage followed by an intact frame; a torn tail is reported by its offset instead.
qint64 BoxFileParser::Report::skippedBytes() const {
    qint64 total = 0;
    for (const DamagedRange &r : skipped) {
        total += r.length;
    }
    return total;
}

// Returns the length of the frame at `offset`, or 0 if its length field or checksum does not hold.
// The length counts the whole frame, including its own field and the checksum at the end.
quint32 BoxFileParser::intactFrameLength(QByteArrayView data, qint64 offset) {
    const qint64 left = data.size() - offset;
    if (left < kLengthBytes) {
        return 0;
    }
    const quint32 length = qFromLittleEndian<quint32>(data.data() + offset);
    // Checked before the checksum is read, so that neither the subtraction below nor the one in
    // decodeFrame() wraps, and no byte past the end is touched.
    if (length < kMinFrameBytes || length > left) {
        return 0;
    }
    const qint64 body = length - kChecksumBytes;
    const quint32 stored = qFromLittleEndian<quint32>(data.data() + offset + body);
    return Crc32::compute(data.data() + offset, body) == stored ? length : 0;
}

// Tries every offset from `from` on, as damage may have destroyed the length that led to the next
// frame. Returns -1 when no intact frame follows.
qint64 BoxFileParser::findNextFrame(QByteArrayView data, qint64 from) {
    // A resumed frame must at least hold a key kind byte the format knows, which
    // rules out most offsets before the checksum is computed.
    const qint64 last = data.size() - kMinFrameBytes - 1;
    for (qint64 q = from; q <= last; ++q) {
        const auto kind = static_cast<quint8>(data[q + kLengthBytes]);
        if (kind != kIntKey && kind != kTextKey) {
            continue;
        }
        if (intactFrameLength(data, q) != 0) {
            return q;
        }
    }
    return -1;
}

// Expects a frame that intactFrameLength() accepted. The reader sees only key and value, so a bad
// encoding throws instead of running into the checksum.
BoxParsedFrame BoxFileParser::decodeFrame(QByteArrayView data, qint64 offset,
                                          quint32 length) const {
    BoxReader reader(data.data() + offset + kLengthBytes, length - kMinFrameBytes, m_registry);
    BoxParsedFrame frame;
    frame.offset = offset;
    frame.length = length;
    frame.key = reader.readKey();
    // A frame that ends after its key is a deletion and leaves the value unset.
    if (reader.remaining() > 0) {
        frame.value = reader.readValue();
    }
    return frame;
}

// Returns the offset from which parseRest() must continue; 0 leaves the whole file to it.
qint64 BoxFileParser::parseChain(QByteArrayView data, BoxParsedChunks &chunks) const {
    // hardware_concurrency() may return 0 when the count is unknown; that becomes 1 and so takes
    // the single-threaded path.
    const unsigned threads =
        std::min(kMaxParseThreads, std::max(1u, std::thread::hardware_concurrency()));
    if (threads < 2 || data.size() < kParallelMinBytes) {
        return 0;
    }
    // Where frames start if every length is right; checked below, frame by frame.
    std::vector<qint64> starts;
    qint64 chainEnd = 0;
    qint64 walked = 0;
    while (data.size() - chainEnd >= kLengthBytes) {
        const quint32 length = qFromLittleEndian<quint32>(data.data() + chainEnd);
        if (length < kMinFrameBytes || length > data.size() - chainEnd) {
            break;
        }
        starts.push_back(chainEnd);
        chainEnd += length;
        releaseBehind(walked, chainEnd, false);
    }
    releaseBehind(walked, chainEnd, true);
    struct Part {
        size_t first = 0;
        size_t end = 0;
        std::vector<BoxParsedFrame> frames;
        qint64 stoppedAt = -1;  // the first frame that is damaged or cannot be decoded
    };
    std::vector<Part> parts(threads);
    // Splits the frames evenly without gaps: 10 frames on 4 threads give 0-2, 2-5, 5-7 and 7-10,
    // each end exclusive.
    for (size_t i = 0; i < threads; ++i) {
        parts[i].first = starts.size() * i / threads;
        parts[i].end = starts.size() * (i + 1) / threads;
    }
    const auto decodePart = [&](Part &part) {
        part.frames.reserve(part.end - part.first);
        // A part may be empty when there are fewer frames than threads, and its first index may
        // then lie past the last start.
        qint64 read = part.first < part.end ? starts[part.first] : 0;
        for (size_t i = part.first; i < part.end; ++i) {
            const qint64 offset = starts[i];
            releaseBehind(read, offset, false);
            // From a damaged frame or one that cannot be decoded, the file is parsed one
            // frame at a time, which repairs or throws as it should.
            const quint32 length = intactFrameLength(data, offset);
            if (length == 0) {
                part.stoppedAt = offset;
                return;
            }
            try {
                part.frames.push_back(decodeFrame(data, offset, length));
            } catch (...) {
                // An exception that left a worker thread would end the process, so a failed decode
                // is noted as a stop; parseRest() meets the frame again and throws to the caller.
                part.stoppedAt = offset;
                return;
            }
        }
        releaseBehind(read, part.end < starts.size() ? starts[part.end] : chainEnd, true);
    };
    std::vector<std::thread> workers;
    std::vector<Part *> here{&parts[0]};
    for (size_t i = 1; i < threads; ++i) {
        try {
            workers.emplace_back(decodePart, std::ref(parts[i]));
        } catch (const std::system_error &) {
            here.push_back(&parts[i]);  // no thread to be had: this one does it
        }
    }
    // The calling thread takes the first part itself, plus those for which no thread could start.
    for (Part *part : here) {
        decodePart(*part);
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    // Parts are taken in file order up to the first stop. If the second stopped at offset 900, its
    // frames before 900 are kept and the later parts dropped, since parseRest() decodes everything
    // from 900 again.
    for (Part &part : parts) {
        chunks.push_back(std::move(part.frames));
        if (part.stoppedAt >= 0) {
            return part.stoppedAt;
        }
    }
    return chainEnd;
}

// Releases [from, to) once a full stride has gathered, or any non-empty rest when `last` is set,
// and moves `from` up. Workers call this at the same time, so m_release must allow that.
void BoxFileParser::releaseBehind(qint64 &from, qint64 to, bool last) const {
    if (m_release && to - from >= (last ? 1 : kReleaseStride)) {
        m_release(from, to);
        from = to;
    }
}

void BoxFileParser::parseRest(QByteArrayView data, qint64 pos, Report &report,
                              const std::function<void(BoxParsedFrame &&)> &onFrame) const {
    while (pos < data.size()) {
        const quint32 length = intactFrameLength(data, pos);
        if (length == 0) {
            // With damage at 100 and the next intact frame at 180, the range {100, 80} is recorded
            // and parsing resumes at 180.
            const qint64 next = findNextFrame(data, pos + 1);
            if (next < 0) {
                report.tornTailOffset = pos;
                break;
            }
            report.skipped.append({pos, next - pos});
            pos = next;
            continue;
        }
        onFrame(decodeFrame(data, pos, length));
        ++report.frameCount;
        pos += length;
    }
}

BoxFileParser::Report BoxFileParser::parse(
    QByteArrayView data, const std::function<void(BoxParsedFrame &&)> &onFrame) const {
    Report report;
    BoxParsedChunks chunks;
    const qint64 pos = parseChain(data, chunks);
    for (std::vector<BoxParsedFrame> &chunk : chunks) {
        for (BoxParsedFrame &frame : chunk) {
            onFrame(std::move(frame));
            ++report.frameCount;
        }
    }
    // Frees the emptied chunks before the rest is decoded.
    chunks.clear();
    parseRest(data, pos, report, onFrame);
    return report;
}

BoxParsedChunks BoxFileParser::parseAll(QByteArrayView data, Report &report) const {
    report = Report();
    BoxParsedChunks chunks;
    const qint64 pos = parseChain(data, chunks);
    for (const std::vector<BoxParsedFrame> &chunk : chunks) {
        report.frameCount += static_cast<qint64>(chunk.size());
    }
    // Added last, after the parallel chunks, so that walking the chunks in order gives file order;
    // it stays empty if nothing was left.
    std::vector<BoxParsedFrame> &rest = chunks.emplace_back();
    parseRest(data, pos, report,
              [&rest](BoxParsedFrame &&frame) { rest.push_back(std::move(frame)); });
    return chunks;
}
