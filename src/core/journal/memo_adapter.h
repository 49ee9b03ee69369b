#pragma once

#include "core/box/box_codec.h"

// Stores `Memo` records as record type 0: one byte with the field count (24), then for
// each field its index byte and its value. Absent optional values are null; lists are
// text lists, even when empty.
class MemoAdapter : public BoxTypeAdapter {
public:
    static constexpr int kTypeId = 0;

    int typeId() const override { return kTypeId; }
    QString typeName() const override { return QStringLiteral("Memo"); }
    void write(BoxWriter &writer, const std::any &value) const override;
    // Tolerant of older and newer layouts: unknown indices are skipped, a repeated index
    // keeps its last value, missing optional fields take their defaults. A missing or
    // wrongly typed required field throws BoxError.
    std::any read(BoxReader &reader) const override;

    bool operator==(const MemoAdapter &) const { return true; }
};
