// Helper process for the box tests. Modes:
//   open DIR          opens box "memos" in DIR; prints "opened" (exit 0) or the error (exit 3)
//   write DIR FIRST   puts memos in a loop with versions FIRST, FIRST + 1, ...; after each
//                     write's future finished, prints "KEY VERSION" on its own line
#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"

#include <QCoreApplication>
#include <QFuture>

#include <cstdio>
#include <functional>

namespace {

constexpr int kKeys = 150;
constexpr int kInFlight = 16;

Memo versionedMemo(const QString &key, qint64 version) {
    const DateTime now = DateTime::now();
    Memo m(key, now, now, QStringLiteral("버전 version %1 ").arg(version).repeated(12), now);
    m.imagePaths = {QStringLiteral("images/%1.jpg").arg(version)};
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: box_test_child open|write DIR [FIRST]\n");
        return 2;
    }
    BoxStore store(args[2]);
    store.registerAdapter(std::make_shared<MemoAdapter>());
    Box *box = nullptr;
    try {
        box = store.openBox(QStringLiteral("memos"));
    } catch (const BoxError &e) {
        std::printf("%s\n", qPrintable(e.message()));
        return 3;
    }
    if (args[1] == QLatin1String("open")) {
        std::printf("opened\n");
        return 0;
    }

    qint64 next = args.value(3).toLongLong();
    std::function<void()> putOne = [&] {
        const qint64 version = next++;
        const QString key = QStringLiteral("k%1").arg(version % kKeys);
        box->put(key,
                 BoxValue::record(MemoAdapter::kTypeId, StoredMemo(versionedMemo(key, version))))
            .then(&app, [&, key, version] {
                std::printf("%s %lld\n", qPrintable(key), static_cast<long long>(version));
                std::fflush(stdout);
                putOne();
            });
    };
    for (int i = 0; i < kInFlight; ++i) {
        putOne();
    }
    return app.exec();
}
