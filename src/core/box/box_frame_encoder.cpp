/*
 * Builds a frame in place at the end of the writer's buffer: a zero length first, then key and
 * value, then the real length patched in and the checksum over everything before it.
 */
#include "core/box/box_frame_encoder.h"

#include "core/box/box_error.h"
#include "core/box/box_format.h"
#include "core/box/crc32.h"

quint32 BoxFrameEncoder::append(BoxWriter &writer, const BoxKey &key, const BoxValue *value) {
    const qsizetype start = writer.size();
    writer.writeUint32(0);
    writer.writeKey(key);
    if (value) {
        writer.writeValue(*value);
    }
    const qsizetype length = writer.size() - start + BoxFormat::kChecksumBytes;
    if (length > qsizetype(0xFFFFFFFFu)) {
        throw BoxError(QStringLiteral("Value too large for a box frame: %1 bytes.").arg(length));
    }
    // Patched before the checksum, which covers the length too.
    writer.patchUint32(start, static_cast<quint32>(length));
    writer.writeUint32(Crc32::compute(writer.bytes().constData() + start, writer.size() - start));
    return static_cast<quint32>(length);
}
