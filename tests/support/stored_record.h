#pragma once

#include "core/box/box_value.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"

// `memo` as the memo box holds it, for code that takes the box's records.
inline BoxValue storedRecord(const Memo &memo) {
    return BoxValue::record(MemoAdapter::kTypeId, StoredMemo(memo));
}
