// A box file of arbitrary bytes either fails to open with BoxError or opens; once open,
// a new memo put into it is there after closing and opening it again.
#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/common/future_waiter.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Gives both the file name and the box name: the bytes are saved as memos.box, and openBox(kName)
// then reads that file.
const QString kName = QStringLiteral("memos");

// Both passes build their store here, so the one that writes the memo and the one that reads it
// back have the same adapter registered.
std::unique_ptr<BoxStore> openStore(const QString &dir) {
    auto store = std::make_unique<BoxStore>(dir);
    store->registerAdapter(std::make_shared<MemoAdapter>());
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzSupport::ensureApplication();
    QTemporaryDir dir;
    {
        // The enclosing block closes the file, which flushes its bytes to disk before a store
        // opens it.
        QFile file(QDir(dir.path()).filePath(kName + QStringLiteral(".box")));
        FuzzSupport::require(file.open(QIODevice::WriteOnly), "temporary box file writable");
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const DateTime when = DateTime::fromLocal(QDate(2026, 3, 1), QTime(9, 30));
    const Memo memo(QStringLiteral("fuzz-memo"), when, when, QStringLiteral("after the damage"),
                    when);
    {
        // This store lives only in the block: it has to be gone before a second one opens the same
        // directory, so that the memo is then read from disk.
        auto store = openStore(dir.path());
        Box *box = nullptr;
        try {
            box = store->openBox(kName);
        } catch (const BoxError &) {
            // Refusing the bytes is an allowed outcome. After a successful open, no BoxError is
            // caught any more, so one from put or from reopening fails the run.
            return 0;
        }
        // Waits for the write to finish; only then may the memo be demanded after reopening.
        FutureWaiter::result(
            box->put(memo.id, BoxValue::record(MemoAdapter::kTypeId, StoredMemo(memo))));
    }
    auto store = openStore(dir.path());
    Box *box = store->openBox(kName);
    const std::optional<BoxValue> back = box->get(memo.id);
    FuzzSupport::require(back.has_value(), "an acknowledged memo survives reopening");
    const StoredMemo *read = back->recordAs<StoredMemo>();
    FuzzSupport::require(read && read->toMemo() == memo, "the memo reads back unchanged");
    return 0;
}
