#pragma once

#include "core/box/box_codec.h"

// Appends whole frames (length, key, value, checksum) to a BoxWriter.
class BoxFrameEncoder {
public:
    // Appends one frame and returns its length in bytes. A null `value` makes a frame
    // that deletes the key. Throws BoxError for a key or value the format cannot hold;
    // the writer's buffer is then left with a partial frame.
    static quint32 append(BoxWriter &writer, const BoxKey &key, const BoxValue *value);
};
