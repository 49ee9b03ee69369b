#pragma once

#include <QtGlobal>

// The standard CRC-32 of zip and PNG: reflected polynomial 0xEDB88320, initial value
// and final exclusive-or 0xFFFFFFFF. Folded with carry-less multiplication where the
// processor has it (several bytes a cycle: every frame written and read is checked),
// slice-by-8 elsewhere and for the last bytes.
class Crc32 {
public:
    static quint32 compute(const void *data, qsizetype size);
    // Continues a CRC returned by compute() or update() over more bytes.
    static quint32 update(quint32 crc, const void *data, qsizetype size);
};
