#include "core/box/box_file_parser.h"

#include "core/box/box_format.h"
#include "core/box/crc32.h"

#include <QtEndian>

using namespace BoxFormat;

qint64 BoxFileParser::Report::skippedBytes() const {
    qint64 total = 0;
    for (const DamagedRange &r : skipped) {
        total += r.length;
    }
    return total;
}

quint32 BoxFileParser::intactFrameLength(QByteArrayView data, qint64 offset) {
    const qint64 left = data.size() - offset;
    if (left < kLengthBytes) {
        return 0;
    }
    const quint32 length = qFromLittleEndian<quint32>(data.data() + offset);
    if (length < kMinFrameBytes || length > left) {
        return 0;
    }
    const qint64 body = length - kChecksumBytes;
    const quint32 stored = qFromLittleEndian<quint32>(data.data() + offset + body);
    return Crc32::compute(data.data() + offset, body) == stored ? length : 0;
}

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

BoxFileParser::Report BoxFileParser::parse(
    QByteArrayView data, const std::function<void(BoxParsedFrame &&)> &onFrame) const {
    Report report;
    qint64 pos = 0;
    while (pos < data.size()) {
        const quint32 length = intactFrameLength(data, pos);
        if (length == 0) {
            const qint64 next = findNextFrame(data, pos + 1);
            if (next < 0) {
                report.tornTailOffset = pos;
                break;
            }
            report.skipped.append({pos, next - pos});
            pos = next;
            continue;
        }
        BoxReader reader(data.data() + pos + kLengthBytes, length - kMinFrameBytes, m_registry);
        BoxParsedFrame frame;
        frame.offset = pos;
        frame.length = length;
        frame.key = reader.readKey();
        if (reader.remaining() > 0) {
            frame.value = reader.readValue();
        }
        onFrame(std::move(frame));
        ++report.frameCount;
        pos += length;
    }
    return report;
}
