// Writes on a file system that fills up: a small tmpfs mounted in a private mount
// namespace the test enters before any thread starts, so it needs no privileges.
#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

QString namespaceError;

// Maps the caller to root in a new user namespace with its own mount table.
QString enterPrivateMountNamespace() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    const auto writeFile = [](const char *path, const QByteArray &text) {
        const int fd = ::open(path, O_WRONLY);
        const bool ok = fd >= 0 && ::write(fd, text.constData(), text.size()) == text.size();
        if (fd >= 0) {
            ::close(fd);
        }
        return ok;
    };
    writeFile("/proc/self/setgroups", "deny");
    if (!writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
        return QStringLiteral("cannot map the user into the new namespace");
    }
    return QString();
}

Memo numberedMemo(int n) {
    const DateTime when = DateTime::fromLocal(QDate(2026, 3, 1), QTime(9, 0).addSecs(n));
    // Text that does not compress away; the size makes the disk fill within a few dozen.
    return Memo(QStringLiteral("memo-%1").arg(n), when, when,
                QStringLiteral("note %1 ").arg(n).repeated(200), when);
}

std::unique_ptr<BoxStore> openStore(const QString &dir) {
    auto store = std::make_unique<BoxStore>(dir);
    store->registerAdapter(std::make_shared<MemoAdapter>());
    return store;
}

TEST(BoxFullDisk, writesOnFullFileSystem_failClearlyAndKeepEveryAcknowledgedWrite) {
    if (!namespaceError.isEmpty()) {
        GTEST_SKIP() << "no private mount namespace here: " << namespaceError.toStdString();
    }
    testApplication();
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    ASSERT_EQ(
        ::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=256k"),
        0)
        << std::strerror(errno);
    const QString dataDir = QDir(mountPoint.path()).filePath(QStringLiteral("data"));

    QList<Memo> acknowledged;
    QString failure;
    {
        auto store = openStore(dataDir);
        Box *box = store->openBox(QStringLiteral("memos"));
        for (int n = 0; n < 1000 && failure.isEmpty(); ++n) {
            const Memo memo = numberedMemo(n);
            try {
                await(box->put(memo.id, BoxValue::record(MemoAdapter::kTypeId, StoredMemo(memo))));
                acknowledged.append(memo);
            } catch (const BoxError &error) {
                failure = error.message();
                // A write that failed is not served from memory either.
                EXPECT_FALSE(box->containsKey(memo.id));
            }
        }
    }
    ASSERT_FALSE(failure.isEmpty()) << "the disk never filled";
    EXPECT_GT(acknowledged.size(), 5);
    EXPECT_TRUE(failure.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << failure.toStdString();

    auto store = openStore(dataDir);
    Box *box = nullptr;
    ASSERT_NO_THROW(box = store->openBox(QStringLiteral("memos")));
    EXPECT_EQ(box->length(), acknowledged.size());
    for (const Memo &memo : acknowledged) {
        const std::optional<BoxValue> stored = box->get(memo.id);
        ASSERT_TRUE(stored) << memo.id.toStdString();
        const StoredMemo *read = stored->recordAs<StoredMemo>();
        ASSERT_TRUE(read && read->toMemo() == memo) << memo.id.toStdString();
    }
    store.reset();
    ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
}

}  // namespace

int main(int argc, char **argv) {
    // unshare() with a new user namespace refuses a process that already has threads.
    namespaceError = enterPrivateMountNamespace();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
