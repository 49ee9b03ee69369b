#pragma once

#include <QtGlobal>

// The standard CRC-32 of zip and PNG: reflected polynomial 0xEDB88320, initial value
// and final exclusive-or 0xFFFFFFFF. Slice-by-8, so one frame check costs about a
// byte per cycle.
class Crc32 {
public:
    static quint32 compute(const void *data, qsizetype size);
    // Continues a CRC returned by compute() or update() over more bytes.
    static quint32 update(quint32 crc, const void *data, qsizetype size);
};
