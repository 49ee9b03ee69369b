/*
 * Builds real memo card content over a fixture directory and checks what a card shows for attached
 * files, audio and video. A test makes a memo with relative media paths, hands it to a
 * MemoCardContent, lends that the media services, and then looks up the child widgets by type or
 * object name. The services borrow the fixture's settings and the fake directories, so they are
 * created last and released first. The audio test feeds player signals by hand, while the video
 * test plays a generated clip and needs a working decoder.
 */
#include "support/memo_view_fixture.h"

#include "core/l10n/app_localizations.h"
#include "core/media/media_services.h"
#include "support/fake_directories.h"
#include "support/media_fixtures.h"
#include "ui/media/audio_player_widget.h"
#include "ui/media/file_card_widget.h"
#include "ui/media/inline_video_player.h"
#include "ui/media/locked_placeholder.h"
#include "ui/memo_list/memo_card_content.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace {

const QDate kDay(2026, 3, 14);

// QFile does not create missing parent directories on open, so they are made first. The file holds
// exactly the given number of bytes, which the size check relies on.
void writeFile(const QString &path, qsizetype bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each data row. The helpers
// sit outside that section so that they are not run as tests.
class InlineMediaTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MemoViewFixture> m_fixture;
    std::unique_ptr<FakeDirectories> m_dirs;
    std::unique_ptr<MediaServices> m_media;

    // Paths are relative to the fixture directory, as a memo stores them. The file a path names
    // need not exist.
    Memo memoWith(const QStringList &files, const QStringList &audios = {},
                  const QStringList &videos = {}) {
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0));
        memo.filePaths = files;
        memo.audioPaths = audios;
        memo.videoPaths = videos;
        return memo;
    }

    // Gives the card its media services; the widgets of the build without them go at once.
    void lend(MemoCardContent &content) {
        content.setMediaServices(m_media.get());
        // Widgets released with deleteLater stay children until a DeferredDelete event is
        // delivered. Without this flush, findChild could return a stale widget from the first
        // build.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<MemoViewFixture>();
        m_dirs = std::make_unique<FakeDirectories>();
        m_media = std::make_unique<MediaServices>(
            *m_dirs, m_fixture->dir.filePath(QStringLiteral("thumbnails")), m_fixture->settings);
    }
    // The services go before the fixture whose settings they were given. The fake directories stay
    // until the next init, which replaces them when no services use them.
    void cleanup() {
        m_media.reset();
        m_fixture.reset();
    }

    void fileCard_nameWithoutOneTimeStampAndSizeOnlyWhenPresent_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        // Only the first run of digits with its underscore goes: 12_34_a.txt becomes 34_a.txt, not
        // a.txt. The 1536 bytes written below are 1.5 times 1024, hence 1.5 KB.
        QTest::newRow("one digit run removed")
            << QStringLiteral("files/12_34_a.txt") << true << QStringLiteral("34_a.txt")
            << QStringLiteral("1.5 KB");
        QTest::newRow("no prefix kept") << QStringLiteral("files/report.pdf") << true
                                        << QStringLiteral("report.pdf") << QStringLiteral("1.5 KB");
        // The name comes from the stored path alone, so it is still shown when the file is gone;
        // only the size turns empty.
        QTest::newRow("missing file has no size")
            << QStringLiteral("files/1712345678901_gone.docx") << false
            << QStringLiteral("gone.docx") << QString();
    }
    void fileCard_nameWithoutOneTimeStampAndSizeOnlyWhenPresent() {
        QFETCH(QString, stored);
        QFETCH(bool, exists);
        QFETCH(QString, name);
        QFETCH(QString, size);
        if (exists) {
            writeFile(m_fixture->dir.filePath(stored), 1536);
        }
        MemoCardContent content(memoWith({stored}), m_fixture->commands, m_fixture->security,
                                m_fixture->platform);
        lend(content);
        auto *card = content.findChild<FileCardWidget *>();
        QVERIFY(card);
        QCOMPARE(card->displayName(), name);
        QCOMPARE(card->sizeText(), size);
    }

    void securedFileAndAudio_showSecuredContentAndOpenOnlyAfterUnlock() {
        Memo memo = memoWith({QStringLiteral("files/1_a.pdf")}, {QStringLiteral("audios/1_b.m4a")});
        // A key is the media kind and the position in that kind's list, so these two lock the only
        // file and the only audio.
        memo.securedMediaIndices = {QStringLiteral("file:0"), QStringLiteral("aud:0")};
        MemoCardContent content(memo, m_fixture->commands, m_fixture->security,
                                m_fixture->platform);
        lend(content);
        const QList<LockedPlaceholder *> locked = content.findChildren<LockedPlaceholder *>();
        QCOMPARE(locked.size(), 2);
        for (LockedPlaceholder *placeholder : locked) {
            QCOMPARE(placeholder->text(), QStringLiteral("Secured content"));
        }
        // The placeholder has to replace the real widget, not sit beside it.
        QVERIFY(!content.findChild<FileCardWidget *>());
        QVERIFY(!content.findChild<AudioPlayerWidget *>());
        QCOMPARE(AppLocalizations::lookup(QStringLiteral("ko")).mediaSecuredContent(),
                 QStringLiteral("보안 콘텐츠"));
    }

    void audio_remainingTimeDropsHoursAndSliderMaximumIsAtLeastOne() {
        MemoCardContent content(memoWith({}, {QStringLiteral("audios/1_talk.m4a")}),
                                m_fixture->commands, m_fixture->security, m_fixture->platform);
        lend(content);
        auto *audio = content.findChild<AudioPlayerWidget *>();
        QVERIFY(audio);
        auto *slider = audio->findChild<QSlider *>(QStringLiteral("audioSlider"));
        auto *remaining = audio->findChild<QLabel *>(QStringLiteral("audioRemaining"));
        // No duration is known yet. A maximum of 1 keeps the slider's range from being empty.
        QCOMPARE(slider->maximum(), 1);
        QCOMPARE(remaining->text(), QStringLiteral("00:00"));
        auto *player = audio->findChild<QMediaPlayer *>();
        // Emitting the player's own signals drives the widget without any audio file. 3725000 ms
        // is 1 h 2 min 5 s, and the label drops the hour, leaving 02:05.
        Q_EMIT player->durationChanged(3725000);
        QCOMPARE(remaining->text(), QStringLiteral("02:05"));
        QCOMPARE(slider->maximum(), 3725000);
        // 3725000 less 5000 leaves 3720000 ms, or 1 h 2 min 0 s, shown as 02:00. The slider keeps
        // raw milliseconds.
        Q_EMIT player->positionChanged(5000);
        QCOMPARE(remaining->text(), QStringLiteral("02:00"));
        QCOMPARE(slider->value(), 5000);
    }

    void video_notLoadedBeforePlay_playsToTheEndRestartsAndPausesForFullScreen() {
        const QString dir = m_fixture->dir.filePath(QStringLiteral("videos"));
        QDir().mkpath(dir);
        const QString clip = MediaFixtures::video(dir, QStringLiteral("1_clip.mp4"), 2);
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        MemoCardContent content(memoWith({}, {}, {QStringLiteral("videos/1_clip.mp4")}),
                                m_fixture->commands, m_fixture->security, m_fixture->platform);
        lend(content);
        content.resize(400, 600);
        content.show();
        auto *video = content.findChild<InlineVideoPlayer *>();
        QVERIFY(video);
        // The spy is attached before the event loop runs again, so that the signal is not missed.
        QSignalSpy thumbnail(video, &InlineVideoPlayer::thumbnailSettled);
        QVERIFY(thumbnail.wait(30000));
        // The signal also arrives when no thumbnail could be made. That is taken as a missing
        // decoder, and the test is skipped rather than failed.
        if (!video->hasThumbnail()) {
            QSKIP("GStreamer cannot decode H.264 here: install gstreamer1.0-libav");
        }
        // Showing the card and its thumbnail must not create a player; the first toggle does.
        QVERIFY(!video->player());

        video->togglePlayPause();
        QMediaPlayer *player = video->player();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(video->isPlaying(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 300, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::EndOfMedia, 30000);
        QVERIFY(!video->isPlaying());

        // Toggling after the end starts again on the same player. The clip lasts about 2000 ms, so
        // a position between 0 and 1500 shows that it went back to the start.
        video->togglePlayPause();
        QVERIFY(video->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(player->playbackState() == QMediaPlayer::PlayingState, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() < 1500 && player->position() > 0, 30000);

        QSignalSpy fullscreen(video, &InlineVideoPlayer::fullscreenRequested);
        video->openFullscreen();
        QCOMPARE(fullscreen.count(), 1);
        // Opening full screen pauses the inline player, so the two do not play at once.
        QVERIFY(!video->isPlaying());
        QCOMPARE(player->playbackState(), QMediaPlayer::PausedState);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(InlineMediaTest)
#include "inline_media_test.moc"
