/*
 * Checks which image addresses in a document lead to a local file. MarkdownImageFile::localPath
 * turns a folder and a URL into a path inside that folder, or into no value, and read then loads
 * the bytes. The table covers the form of the URL, and the second test covers what the file system
 * adds, symbolic links and missing files.
 */
#include "core/markdown/markdown_image_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char *url;
    const char *inside;  // the path below the folder, or nullptr when nothing may be read
};

class ImagePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ImagePathTest, readsOnlyRelativeFilesInsideTheFolder) {
    const PathCase &c = GetParam();
    // The folder stays empty, so localPath must give a path for files that do not exist; their
    // absence shows only in read.
    QTemporaryDir dir;
    const std::optional<QString> path =
        MarkdownImageFile::localPath(dir.path(), QString::fromUtf8(c.url));
    if (c.inside) {
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, QDir(dir.path()).filePath(QString::fromUtf8(c.inside)));
    } else {
        // The message is evaluated only when the check fails, which is when path holds a value to
        // dereference.
        EXPECT_FALSE(path.has_value()) << path->toStdString();
    }
}

// "%20" is decoded and the query dropped, so "sub/a%20b.png?v=2" names "sub/a b.png". Steps up are
// judged by where they end: "./sub/../pic.png" stays inside, while "sub/../../pic.png" ends one
// level above.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePathTest,
    testing::Values(PathCase{"pic.png", "pic.png"}, PathCase{"sub/a%20b.png?v=2", "sub/a b.png"},
                    PathCase{"./sub/../pic.png", "pic.png"}, PathCase{"../pic.png", nullptr},
                    PathCase{"sub/../../pic.png", nullptr}, PathCase{"/etc/passwd", nullptr},
                    PathCase{"https://example.com/a.png", nullptr},
                    PathCase{"file:///etc/passwd", nullptr}, PathCase{"//host/a.png", nullptr},
                    PathCase{"C:/a.png", nullptr}, PathCase{"", nullptr}));

TEST(ImageFileTest, linkOutOfTheFolderAndMissingFilesAreNotRead) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString secret = QDir(outside.path()).filePath(QStringLiteral("secret.png"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    // The link's own path lies inside the folder and only its target is outside, so comparing path
    // text would not be enough.
    ASSERT_TRUE(QFile::link(secret, QDir(dir.path()).filePath(QStringLiteral("link.png"))));
    EXPECT_FALSE(MarkdownImageFile::localPath(dir.path(), QStringLiteral("link.png")));
    // Without a folder there is nothing to resolve against, so even a plain name gives no path.
    EXPECT_FALSE(MarkdownImageFile::localPath(QString(), QStringLiteral("a.png")));

    // The same bytes as a real file in the folder are accepted.
    ASSERT_TRUE(QFile::copy(secret, QDir(dir.path()).filePath(QStringLiteral("own.png"))));
    const std::optional<QString> own =
        MarkdownImageFile::localPath(dir.path(), QStringLiteral("own.png"));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(MarkdownImageFile::read(*own), QByteArray("png"));
    EXPECT_FALSE(MarkdownImageFile::read(QDir(dir.path()).filePath(QStringLiteral("none.png"))));
}

}  // namespace
