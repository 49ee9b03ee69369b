// Arbitrary typed values where the box expects a stored value: reading either fails with
// BoxError or gives a value; a memo record read this way writes back and reads again
// unchanged.
#include "core/box/box_codec.h"
#include "core/box/box_error.h"
#include "core/box/box_value.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "fuzz/fuzz_support.h"

#include <memory>

namespace {

// Built once, on first use, and then shared by the readers and writers here, so a memo's type is
// looked up the same way in both directions.
const BoxAdapterRegistry &registry() {
    static const BoxAdapterRegistry registry = [] {
        BoxAdapterRegistry r;
        r.registerAdapter(std::make_shared<MemoAdapter>());
        return r;
    }();
    return registry;
}

// Takes a memo that was already read from the input, writes it and reads the result. The two memos
// are compared, not the new bytes with the input's bytes.
void checkRoundTrip(const Memo &memo) {
    BoxWriter writer(&registry());
    writer.writeValue(BoxValue::record(MemoAdapter::kTypeId, StoredMemo(memo)));
    const QByteArray bytes = writer.takeBytes();
    BoxReader reader(bytes.constData(), bytes.size(), &registry());
    const BoxValue again = reader.readValue();
    const StoredMemo *back = again.recordAs<StoredMemo>();
    FuzzSupport::require(back && back->toMemo() == memo, "a memo read back is the memo written");
    // Bytes left over would mean that writer and reader disagree about a record's length.
    FuzzSupport::require(reader.remaining() == 0, "a memo record is read to its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BoxReader reader(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size),
                     &registry());
    try {
        // The input holds values one after another, so a single input can check several memos. The
        // first BoxError ends the run as an accepted outcome; an empty input reads nothing.
        while (reader.remaining() > 0) {
            const qsizetype before = reader.position();
            const BoxValue value = reader.readValue();
            // A read that took no bytes would leave remaining() unchanged and the loop would never
            // end.
            FuzzSupport::require(reader.position() > before, "every value consumes bytes");
            if (const StoredMemo *memo = value.recordAs<StoredMemo>()) {
                checkRoundTrip(memo->toMemo());
            }
        }
    } catch (const BoxError &) {
    }
    return 0;
}
