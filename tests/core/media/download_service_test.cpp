/*
 * Checks DownloadService: choosing a target path and a file name, copying a file there with
 * progress, and finding a free name beside an existing file. Saving is asynchronous, so tests wait
 * on the returned future with await, which also brings out the error of a failed copy. The naming
 * rules come from the journal's settings, which the tests change between calls.
 */
#include "core/media/download_service.h"

#include "core/common/tarno_error.h"
#include "support/await.h"
#include "support/fake_directories.h"
#include "support/journal_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>

#include <gtest/gtest.h>

namespace {

// An empty path stands for a system that offers no downloads directory.
class NoDownloads : public FakeDirectories {
public:
    QString downloads() const override { return {}; }
};

// A failed ASSERT leaves only this helper, and the test goes on. The file is flushed and closed
// when f goes out of scope.
void write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened also gives empty bytes, so callers compare with contents that are
// not empty.
QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The service is built from the two members above it, so they must stay declared first.
class DownloadServiceTest : public ::testing::Test {
protected:
    void SetUp() override { testApplication(); }
    JournalFixture journal;
    FakeDirectories dirs;
    DownloadService service{dirs, journal.settings};
};

TEST_F(DownloadServiceTest, largeFileIsCopiedWholeWithProgressIntoACreatedDirectory) {
    // The extra 7 bytes leave a short last piece when copying in blocks of a power of two.
    QByteArray bytes(5 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The pattern repeats every 251 bytes, which is prime and so does not line up with such
        // blocks. A block that is repeated, lost or out of place changes the bytes.
        bytes[i] = char(i * 31 % 251);
    }
    const QString source = dirs.temporary() + QStringLiteral("/1712345678901_clip.mp4");
    write(source, bytes);
    // The service has to create the directory again by itself.
    QDir(dirs.downloads()).removeRecursively();
    const QString target = service.targetPath(QStringLiteral("VID_1"), QStringLiteral(".mp4"));
    EXPECT_EQ(target, dirs.downloads() + QStringLiteral("/VID_1.mp4"));

    QFutureWatcher<QString> watcher;
    QList<int> progress;
    // Connected before setFuture, so that no early progress signal is missed.
    QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged,
                     [&](int value) { progress.append(value); });
    QFuture<QString> future = service.save(source, target);
    watcher.setFuture(future);
    EXPECT_EQ(await(future), target);
    // Progress signals arrive through the event loop and may still be queued when the result is
    // ready.
    QCoreApplication::processEvents();
    EXPECT_EQ(contents(target), bytes);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), DownloadService::kProgressRange);
}

TEST_F(DownloadServiceTest, replacesAnExistingFileButKeepsItWhenTheCopyFails) {
    const QString source = dirs.temporary() + QStringLiteral("/a.txt");
    write(source, "new");
    const QString target = service.targetPath(QStringLiteral("a"), QStringLiteral(".txt"));
    write(target, "old");
    EXPECT_TRUE(service.exists(target));
    // The source does not exist, so the copy fails; the old target must not have been removed or
    // emptied before that.
    EXPECT_THROW(await(service.save(dirs.temporary() + QStringLiteral("/missing"), target)),
                 TarnoError);
    EXPECT_EQ(contents(target), "old");
    await(service.save(source, target));
    EXPECT_EQ(contents(target), "new");
}

TEST_F(DownloadServiceTest, generateDownloadName_followsTheStoredRule) {
    // The time is passed in, so the names do not depend on the clock.
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
    // With no rule set, the name is the kind in capitals and the time, and the source's own name
    // plays no part.
    EXPECT_EQ(service.generateDownloadName(QStringLiteral("img"), QStringLiteral("/x/1_a.jpg"), at),
              QStringLiteral("IMG_20240305_140709"));
    EXPECT_EQ(service.generateDownloadName(QStringLiteral("doc"), QStringLiteral("/x/1_a.pdf"), at),
              QStringLiteral("DOC_20240305_140709"));

    await(journal.settings.setDownloadNamingRule(QStringLiteral("original")));
    // The original name loses the number and underscore in front and only the last extension, so
    // "vacation.photo" keeps its inner dot.
    EXPECT_EQ(service.generateDownloadName(
                  QStringLiteral("img"), QStringLiteral("/x/1712345678901_vacation.photo.jpg"), at),
              QStringLiteral("vacation.photo"));
    // The dot in ".env" opens the name and starts no extension; cutting there would leave nothing.
    EXPECT_EQ(service.generateDownloadName(QStringLiteral("doc"),
                                           QStringLiteral("/x/1712345678901_.env"), at),
              QStringLiteral(".env"));

    // The custom prefix takes the place of the kind, with its case kept, and the time stays.
    await(journal.settings.setDownloadNamingRule(QStringLiteral("custom")));
    await(journal.settings.setDownloadCustomPrefix(QStringLiteral("Trip")));
    EXPECT_EQ(service.generateDownloadName(QStringLiteral("aud"), QStringLiteral("/x/1_a.mp3"), at),
              QStringLiteral("Trip_20240305_140709"));

    // An unknown rule falls back to kind and time, even though a custom prefix is still stored.
    await(journal.settings.setDownloadNamingRule(QStringLiteral("bogus")));
    EXPECT_EQ(service.generateDownloadName(QStringLiteral("vid"), QStringLiteral("/x/1_a.mp4"), at),
              QStringLiteral("VID_20240305_140709"));
}

TEST_F(DownloadServiceTest, keepBothNamesTheFirstFreeNumber) {
    const QString target = service.targetPath(QStringLiteral("photo.v1"), QStringLiteral(".jpg"));
    write(target, "1");
    // Counting starts at 2, the existing file being the first. The number goes before the last
    // extension only, after "photo.v1".
    EXPECT_EQ(service.keepBothPath(target), dirs.downloads() + QStringLiteral("/photo.v1 (2).jpg"));
    write(dirs.downloads() + QStringLiteral("/photo.v1 (2).jpg"), "2");
    EXPECT_EQ(service.keepBothPath(target), dirs.downloads() + QStringLiteral("/photo.v1 (3).jpg"));
    // Without an extension the number simply ends the name.
    const QString bare = service.targetPath(QStringLiteral("README"), QString());
    write(bare, "r");
    EXPECT_EQ(service.keepBothPath(bare), dirs.downloads() + QStringLiteral("/README (2)"));
}

TEST(DownloadServiceNoDirectory, failsWithTheUserText) {
    JournalFixture journal;
    NoDownloads dirs;
    DownloadService service(dirs, journal.settings);
    // Caught by hand and not with EXPECT_THROW, because the message is checked too.
    try {
        service.targetPath(QStringLiteral("a"), QStringLiteral(".txt"));
        FAIL() << "no error";
    } catch (const TarnoError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Downloads directory unavailable"));
    }
}

}  // namespace
