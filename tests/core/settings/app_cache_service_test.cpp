/*
 * Runs the two cache deletions of AppCacheService against real files in the directories of a
 * FakeDirectories fixture. Each test lays out files, awaits the operation, then checks both what
 * has gone and what must survive. The survivors are the point: other attachments, the target of a
 * link, and files in a temporary directory shared with other programs.
 */
#include "core/settings/app_cache_service.h"

#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "support/await.h"
#include "support/fake_directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent directories first, since opening a file for writing does not. A failed
// ASSERT_TRUE leaves this helper but not the calling test.
void writeFile(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

// Hidden and System are needed so that dot files and broken links count as leftovers too; without
// them a directory could look empty when it is not.
QStringList entriesOf(const QString &directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot);
}

class AppCacheServiceTest : public ::testing::Test {
protected:
    AppCacheServiceTest() { testApplication(); }

    FakeDirectories directories;
    // Built from directories, so it must stay declared after it.
    const PathService tree{directories.documents()};
};

}  // namespace

TEST_F(AppCacheServiceTest, deleteThumbnailCache_emptiesOnlyThumbnails) {
    const QDir base(directories.documents());
    writeFile(base.filePath(QStringLiteral("thumbnails/a.jpg")));
    writeFile(base.filePath(QStringLiteral("thumbnails/nested/b.jpg")));
    writeFile(base.filePath(QStringLiteral("memo_images/keep.png")));
    await(AppCacheService::deleteThumbnailCache(tree));
    // entriesOf is also empty for a missing directory, so this check is what tells emptied from
    // deleted.
    EXPECT_TRUE(QFileInfo(base.filePath(QStringLiteral("thumbnails"))).isDir());
    EXPECT_TRUE(entriesOf(base.filePath(QStringLiteral("thumbnails"))).isEmpty());
    EXPECT_TRUE(QFile::exists(base.filePath(QStringLiteral("memo_images/keep.png"))));
}

TEST_F(AppCacheServiceTest, deleteThumbnailCache_withoutDirectory_succeeds) {
    EXPECT_NO_THROW(await(AppCacheService::deleteThumbnailCache(tree)));
}

TEST_F(AppCacheServiceTest, clearAppCache_deletesEntriesButNotWhatLinksPointTo) {
    const QDir temporary(directories.temporary());
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("precious.txt")));
    writeFile(temporary.filePath(QStringLiteral("file.tmp")));
    writeFile(temporary.filePath(QStringLiteral(".hidden")));
    writeFile(temporary.filePath(QStringLiteral("dir/inner/deep.tmp")));
    // The link points to a directory, so a recursive delete that followed it would take
    // precious.txt along.
    ASSERT_TRUE(QFile::link(outside.path(), temporary.filePath(QStringLiteral("link"))));
    await(AppCacheService::clearAppCache(directories));
    EXPECT_TRUE(temporary.exists());
    EXPECT_TRUE(entriesOf(temporary.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precious.txt"))));
}

TEST_F(AppCacheServiceTest, clearAppCache_refusesTheSharedTemporaryDirectory) {
    // Reports the system's own temporary path, the place where QTemporaryDir puts its directories
    // by default.
    struct SharedTemporary : FakeDirectories {
        QString temporary() const override { return QDir::tempPath(); }
    };
    const SharedTemporary shared;
    QTemporaryDir otherProgram;  // lies in the shared directory
    writeFile(otherProgram.filePath(QStringLiteral("work.txt")));
    EXPECT_ANY_THROW(await(AppCacheService::clearAppCache(shared)));
    // An exception alone could also come after some deleting, so the other file is checked as
    // well.
    EXPECT_TRUE(QFile::exists(otherProgram.filePath(QStringLiteral("work.txt"))));
}
