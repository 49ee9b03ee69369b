/*
 * Exercises MediaService against real temporary directories, from import to formatting and storage
 * totals. The fixture writes source files into `outside` and hands the service a PathService
 * rooted at `base`. Stored files come back as paths relative to that root, and the tests resolve
 * them through the same PathService to read bytes or permissions. Asynchronous calls are waited
 * for with `await`. The formatting tests need no files, so they run without the fixture.
 */
#include "core/media/media_service.h"

#include "core/platform/file_dialogs.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FakeFileDialogs : public FileDialogs {
public:
    // Both arguments are ignored and the future is already finished, so a test controls the
    // selection through `picked` alone. Left empty, it stands for a cancelled dialog.
    QFuture<QList<PickedFile>> pickFiles(bool, const QStringList &) override {
        return QtFuture::makeReadyFuture(picked);
    }
    QFuture<std::optional<QString>> saveFile(const QString &) override {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QList<PickedFile> picked;
};

class MediaServiceTest : public ::testing::Test {
protected:
    void SetUp() override { testApplication(); }
    // EXPECT is used because ASSERT needs a function returning void. The QFile destructor flushes
    // and closes the file on return, so the bytes are on disk before the caller uses the path.
    QString source(const QString &name, const QByteArray &bytes = QByteArray("content")) {
        const QString path = outside.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as an empty array, so comparing with non-empty bytes also
    // proves that the file exists.
    QByteArray stored(const QString &relative) {
        QFile f(tree.toAbsolute(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir base;
    // Must stay after `base`: members are initialised in declaration order, and this one takes its
    // path.
    const PathService tree{base.path()};
    QTemporaryDir outside;
};

// Thirteen digits and an underscore at the start, as in 1700000000000_clipboard_image.png.
const QRegularExpression kStoredName(QStringLiteral("^\\d{13}_"));

// The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A failed stat
// gives 0, which equals none of the modes expected below.
unsigned modeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// Of eight paths six are imported: the folder and the missing file are left out without failing
// the rest. The capitals in photo.JPG do not keep it from being sorted as an image.
TEST_F(MediaServiceTest, import_sortsByKindAndSkipsFolders) {
    QDir(outside.path()).mkdir(QStringLiteral("folder"));
    const QStringList paths = {
        source(QStringLiteral("photo.JPG")),  outside.filePath(QStringLiteral("folder")),
        source(QStringLiteral("clip.mov")),   source(QStringLiteral("voice.m4a")),
        source(QStringLiteral("Report.PDF")), source(QStringLiteral("archive.tar.gz")),
        source(QStringLiteral("README")),     outside.filePath(QStringLiteral("missing.png"))};
    const ImportResult r = await(MediaService::importExternalFiles(tree, paths));
    ASSERT_EQ(r.images.size(), 1);
    ASSERT_EQ(r.videos.size(), 1);
    ASSERT_EQ(r.audios.size(), 1);
    // Report.PDF, archive.tar.gz and README, in the order given; the indexes used below depend on
    // that order.
    ASSERT_EQ(r.files.size(), 3);
    EXPECT_TRUE(r.images[0].startsWith(QStringLiteral("memo_images/")));
    EXPECT_TRUE(r.videos[0].startsWith(QStringLiteral("videos/")));
    EXPECT_TRUE(r.audios[0].startsWith(QStringLiteral("audios/")));
    EXPECT_TRUE(r.files[0].endsWith(QStringLiteral("_Report.PDF")));
    // Taking the sections from 1 on removes the directory, so the pattern is matched against the
    // file name.
    EXPECT_TRUE(kStoredName.match(r.files[0].section(u'/', 1)).hasMatch());
    EXPECT_EQ(MediaService::displayName(r.files[0]), QStringLiteral("Report.PDF"));
    EXPECT_EQ(MediaService::getFileIcon(MediaService::getFileExtension(r.files[0])),
              MediaService::FileIcon::pdf);
    // Only the last suffix counts, so archive.tar.gz gives .gz, and a name without a dot gives an
    // empty string.
    EXPECT_EQ(MediaService::getFileExtension(r.files[1]), QStringLiteral(".gz"));
    EXPECT_EQ(MediaService::getFileExtension(r.files[2]), QString());
    EXPECT_EQ(stored(r.images[0]), QByteArray("content"));
}

TEST_F(MediaServiceTest, import_sameNameTwiceKeepsBothFiles) {
    const QString a = source(QStringLiteral("same.png"), "first");
    QTemporaryDir other;
    const QString b = other.filePath(QStringLiteral("same.png"));
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("second");
    // Closing writes out the buffered bytes; the import opens the file by path and could otherwise
    // read it empty.
    f.close();
    // Imported back to back, several land in the same millisecond.
    const ImportResult r = await(MediaService::importExternalFiles(tree, {a, b, a, b}));
    ASSERT_EQ(r.images.size(), 4);
    // A set merges equal paths, so a size of 4 means that no two imports share a stored name.
    EXPECT_EQ(QSet<QString>(r.images.begin(), r.images.end()).size(), 4);
    EXPECT_EQ(stored(r.images[0]), QByteArray("first"));
    EXPECT_EQ(stored(r.images[1]), QByteArray("second"));
    // Whatever was added to keep the stored names apart must not show in the displayed name.
    for (const QString &p : r.images) {
        EXPECT_EQ(MediaService::displayName(p), QStringLiteral("same.png"));
    }
}

TEST_F(MediaServiceTest, import_largeFileIsCopiedWhole) {
    // 17 bytes beyond 5 MiB, so a copy made in whole blocks has to end with a short one.
    QByteArray big(5 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) {
        // 31 is odd, so the low byte takes all 256 values before repeating; index 9 gives 279,
        // stored as 23. A cut or zeroed stretch therefore fails the comparison.
        big[i] = static_cast<char>(i * 31);
    }
    const ImportResult r =
        await(MediaService::importExternalFiles(tree, {source(QStringLiteral("big.bin"), big)}));
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_EQ(stored(r.files[0]), big);
}

TEST_F(MediaServiceTest, pickAnyFiles_usesPickerNamesAndEmptyOnCancel) {
    FakeFileDialogs dialogs;
    EXPECT_TRUE(await(MediaService::pickAnyFiles(tree, dialogs)).isEmpty());

    // The path ends in tmp123, without an extension, so landing among the audios shows that kind
    // and stored name come from the picker's name.
    dialogs.picked = {{source(QStringLiteral("tmp123")), QStringLiteral("song.mp3")}};
    const ImportResult r = await(MediaService::pickAnyFiles(tree, dialogs));
    ASSERT_EQ(r.audios.size(), 1);
    EXPECT_TRUE(r.audios[0].endsWith(QStringLiteral("_song.mp3")));

    const PlatformPlugins nothingRegistered;  // no picker: an empty result, not a crash
    EXPECT_TRUE(await(MediaService::pickAnyFiles(tree, nothingRegistered.fileDialogs())).isEmpty());
}

TEST_F(MediaServiceTest, saveImageBytes_neverReplacesAnExistingImage) {
    const auto first = await(MediaService::saveImageBytes(
        tree, "one", QStringLiteral("1700000000000_clipboard_image.png")));
    const auto second = await(MediaService::saveImageBytes(
        tree, "two", QStringLiteral("1700000000000_clipboard_image.png")));
    // Both must hold a value before they are dereferenced below, hence ASSERT.
    ASSERT_TRUE(first && second);
    // A free name is used exactly as given, with no further prefix.
    EXPECT_EQ(*first, QStringLiteral("memo_images/1700000000000_clipboard_image.png"));
    EXPECT_NE(*first, *second);
    EXPECT_EQ(stored(*first), QByteArray("one"));
    EXPECT_EQ(stored(*second), QByteArray("two"));
    const auto unnamed = await(MediaService::saveImageBytes(tree, "three"));
    ASSERT_TRUE(unnamed);
    EXPECT_TRUE(unnamed->endsWith(QStringLiteral("_clipboard_image.png")));
}

TEST_F(MediaServiceTest, attachments_areTheOwnersAlone_whateverTheUmask) {
    // With a mask of 0 no requested permission is filtered out, so a file created with 0666 would
    // keep it and fail here. The mask belongs to the whole process, so it is restored before the
    // ASSERTs, which leave the test when they fail.
    const mode_t previous = ::umask(0);
    const ImportResult imported =
        await(MediaService::importExternalFiles(tree, {source(QStringLiteral("notes.txt"))}));
    const std::optional<QString> pasted = await(MediaService::saveImageBytes(tree, "png bytes"));
    ::umask(previous);
    ASSERT_EQ(imported.files.size(), 1);
    ASSERT_TRUE(pasted);
    for (const QString &relative : {imported.files[0], *pasted}) {
        const QString file = tree.toAbsolute(relative);
        EXPECT_EQ(modeOf(file), 0600) << relative.toStdString();
        EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700) << relative.toStdString();
    }
}

TEST(MediaServiceFormat, formatFileSize) {
    // The unit is chosen before rounding: 1073741823 is one byte short of a GB, so it stays in MB
    // and rounds up to 1024.0. 1536 / 1024 gives 1.5 KB.
    const QList<std::pair<qint64, const char *>> cases = {{0, "0 B"},
                                                          {1023, "1023 B"},
                                                          {1024, "1.0 KB"},
                                                          {1536, "1.5 KB"},
                                                          {1048576, "1.0 MB"},
                                                          {1073741823, "1024.0 MB"},
                                                          {1073741824, "1.0 GB"},
                                                          {5368709120, "5.0 GB"}};
    for (const auto &[bytes, text] : cases) {
        EXPECT_EQ(MediaService::formatFileSize(bytes), QString::fromUtf8(text)) << bytes;
    }
}

TEST(MediaServiceFormat, formatDurationDropsHours) {
    // 3725000 ms is 62 minutes 5 seconds; the full hour is dropped, leaving 02:05. Part seconds
    // are cut off, so 999 ms shows as 00:00.
    const QList<std::pair<qint64, const char *>> cases = {
        {0, "00:00"}, {999, "00:00"}, {187000, "03:07"}, {3725000, "02:05"}, {-5, "00:00"}};
    for (const auto &[ms, text] : cases) {
        EXPECT_EQ(MediaService::formatDuration(ms), QString::fromUtf8(text)) << ms;
    }
}

TEST(MediaServiceFormat, iconsAndTextFiles) {
    using Icon = MediaService::FileIcon;
    // The dot is optional and case is ignored; unknown and empty extensions get the generic icon.
    const QList<std::pair<const char *, Icon>> icons = {
        {".PDF", Icon::pdf},        {"hwp", Icon::textDocument}, {".csv", Icon::table},
        {".pptx", Icon::slideShow}, {".md", Icon::article},      {".gz", Icon::archive},
        {".exe", Icon::generic},    {"", Icon::generic}};
    for (const auto &[ext, icon] : icons) {
        EXPECT_EQ(MediaService::getFileIcon(QString::fromUtf8(ext)), icon) << ext;
    }
    EXPECT_TRUE(MediaService::isTextFile(QStringLiteral(".JSON")));
    EXPECT_FALSE(MediaService::isTextFile(QStringLiteral(".pdf")));
}

TEST_F(MediaServiceTest, measureStorage_sumsFilesRecursivelyPerKind) {
    QDir root(base.path());
    root.mkpath(QStringLiteral("memo_images/nested"));
    root.mkpath(QStringLiteral("files"));
    QFile a(root.filePath(QStringLiteral("memo_images/a.png")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(QByteArray(100, 'a'));
    a.close();
    QFile b(root.filePath(QStringLiteral("memo_images/nested/b.png")));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(QByteArray(23, 'b'));
    b.close();
    QFile c(root.filePath(QStringLiteral("files/c.pdf")));
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(QByteArray(999, 'c'));
    c.close();

    const QList<StorageUsage> usage = await(MediaService::measureStorage(tree));
    // Four entries come back although the test makes two directories: a kind without files is
    // listed with 0 bytes.
    ASSERT_EQ(usage.size(), 4);
    EXPECT_EQ(usage[0].kind, StorageUsage::Kind::image);
    // 100 bytes in memo_images plus 23 in its nested folder.
    EXPECT_EQ(usage[0].bytes, 123);
    EXPECT_EQ(usage[1].bytes, 0);
    EXPECT_EQ(usage[3].kind, StorageUsage::Kind::thumbnail);
}
