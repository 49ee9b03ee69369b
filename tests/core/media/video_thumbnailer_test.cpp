/*
 * Makes thumbnails of a generated clip and checks that they are reused, both between simultaneous
 * requests and by a later VideoThumbnailer on the same directory. Files that are missing or hold
 * no video must give an empty optional. The program has its own main because a QGuiApplication has
 * to exist while the tests run.
 */
#include "core/media/video_thumbnailer.h"

#include "support/await.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class VideoThumbnailerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString thumbnails = dir.filePath(QStringLiteral("thumbnails"));
};

TEST_F(VideoThumbnailerTest, makesOnePictureAndReusesIt) {
    const QString clip = MediaFixtures::video(dir.path(), QStringLiteral("clip.mp4"), 2);
    ASSERT_FALSE(clip.isEmpty());
    VideoThumbnailer thumbnailer(thumbnails);
    // Two requests at once share one decoding.
    auto first = thumbnailer.thumbnail(clip);
    auto second = thumbnailer.thumbnail(clip);
    const std::optional<QString> picture = await(first);
    ASSERT_TRUE(picture.has_value()) << "no frame: are the GStreamer plug-ins installed?";
    EXPECT_EQ(await(second), picture);
    EXPECT_TRUE(picture->startsWith(thumbnails + u'/'));
    const QImage image(*picture);
    EXPECT_EQ(image.size(), QSize(320, 240));
    // Both requests together left a single file behind.
    EXPECT_EQ(QDir(thumbnails).entryList(QDir::Files).size(), 1);

    const QDateTime written = QFileInfo(*picture).lastModified();
    // A new object knows nothing of the first one's requests, so an unchanged modification time
    // shows that the picture on disk was reused.
    VideoThumbnailer later(thumbnails);
    EXPECT_EQ(await(later.thumbnail(clip)), picture);
    EXPECT_EQ(QFileInfo(*picture).lastModified(), written);
}

TEST_F(VideoThumbnailerTest, missingOrBrokenVideosGiveNone) {
    VideoThumbnailer thumbnailer(thumbnails);
    EXPECT_EQ(await(thumbnailer.thumbnail(dir.filePath(QStringLiteral("gone.mp4")))), std::nullopt);
    QFile broken(dir.filePath(QStringLiteral("broken.mp4")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Readable but not a video, so decoding has to fail rather than opening the file.
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    EXPECT_EQ(await(thumbnailer.thumbnail(broken.fileName())), std::nullopt);
}

}  // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
