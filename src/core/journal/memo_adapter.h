#pragma once

#include "core/box/box_codec.h"

// Stores memos as record type 0: one byte with the field count (24), then for each field
// its index byte and its value. Absent optional values are null; lists are text lists,
// even when empty. In memory a memo record holds a StoredMemo.
class MemoAdapter : public BoxTypeAdapter {
public:
    static constexpr int kTypeId = 0;

    int typeId() const override { return kTypeId; }
    QString typeName() const override { return QStringLiteral("Memo"); }
    // Throws BoxError when the record holds no StoredMemo.
    void write(BoxWriter &writer, const BoxRecord &record) const override;
    // Tolerant of older and newer layouts: unknown indices are skipped, a repeated index
    // keeps its last value, missing optional fields take their defaults. A missing or
    // wrongly typed required field throws BoxError.
    std::shared_ptr<const BoxRecord> read(BoxReader &reader) const override;

    bool operator==(const MemoAdapter &) const { return true; }
};
