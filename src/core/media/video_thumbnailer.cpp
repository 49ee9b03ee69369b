/*
 * Turns a video into a JPEG of its first valid frame and reuses that file while the video stays
 * unchanged. A request works out the target file on the thread pool, answers at once if the
 * picture exists, and otherwise queues a job. A job runs a media player on the decoding thread,
 * has the frame scaled and written on the pool, and brings the result back to the object's own
 * thread. The queue, the running count and the promise table belong to that thread and have no
 * lock.
 */
#include "core/media/video_thumbnailer.h"

#include "core/common/when_finished.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMediaPlayer>
#include <QSaveFile>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent>

namespace {

// The picture's file for the video as it is now, or empty when the video is missing.
QString pictureFor(const QString &directory, const QString &videoPath) {
    const QFileInfo info(videoPath);
    if (!info.isFile()) {
        return {};
    }
    // Path, size and modification time together name the picture, so a video that grows from 1000
    // to 1200 bytes hashes to another file name and its old picture is no longer found.
    const QByteArray key = info.absoluteFilePath().toUtf8() + '\n' +
                           QByteArray::number(info.size()) + '\n' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    return directory + u'/' +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".jpg");
}

std::optional<QString> writePicture(const QVideoFrame &frame, const QString &target) {
    QImage image = frame.toImage();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Only larger frames are scaled, and the aspect ratio is kept: 1920x1080 becomes 480x270,
    // while 320x240 is stored as it is.
    if (std::max(image.width(), image.height()) > VideoThumbnailer::kLongestSide) {
        image = image.scaled(VideoThumbnailer::kLongestSide, VideoThumbnailer::kLongestSide,
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        return std::nullopt;
    }
    // QSaveFile puts the file under its final name only on commit, so the existence test in
    // thumbnail() cannot take a half-written picture for a finished one.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPG", 85) || !file.commit()) {
        qWarning("[MediaService] writing the thumbnail %s failed", qPrintable(target));
        return std::nullopt;
    }
    return target;
}

}  // namespace

VideoThumbnailer::VideoThumbnailer(QString directory, int parallel, QObject *parent)
    : QObject(parent),
      m_directory(std::move(directory)),
      m_parallel(std::max(1, parallel)),
      m_decoderContext(new QObject) {
    m_decoderThread.setObjectName(QStringLiteral("VideoThumbnailer"));
    // Calls invoked on this object run on the thread it lives in. It is created without a parent
    // because Qt refuses to move an object that has one.
    m_decoderContext->moveToThread(&m_decoderThread);
    m_decoderThread.start();
}

VideoThumbnailer::~VideoThumbnailer() {
    // The players belong to the decoding thread and are torn down there.
    QMetaObject::invokeMethod(
        m_decoderContext, [context = m_decoderContext] { delete context; },
        Qt::BlockingQueuedConnection);
    // The context must be gone before this, since its deletion needs the thread's event loop. The
    // wait is needed because a QThread must not be destroyed while it runs.
    m_decoderThread.quit();
    m_decoderThread.wait();
    // Jobs still queued or being decoded are answered with none, so that their futures finish.
    for (const auto &promise : std::as_const(m_promises)) {
        promise->addResult(std::nullopt);
        promise->finish();
    }
}

QFuture<std::optional<QString>> VideoThumbnailer::thumbnail(const QString &videoPath) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    // Looking up the file and hashing happen on the pool, as a slow disk would otherwise hold up
    // the caller.
    whenFinished(QtConcurrent::run(pictureFor, m_directory, videoPath), this,
                 [this, videoPath, promise](QFuture<QString> f) {
                     const QString target = f.result();
                     if (target.isEmpty()) {
                         promise->addResult(std::nullopt);
                         promise->finish();
                         return;
                     }
                     if (QFileInfo::exists(target)) {
                         promise->addResult(target);
                         promise->finish();
                         return;
                     }
                     enqueue({videoPath, target, promise});
                 });
    return future;
}

void VideoThumbnailer::enqueue(Job job) {
    if (m_promises.contains(job.target)) {
        // The same video is already queued: answer with the picture it gets.
        whenFinished(m_promises.value(job.target)->future(), this,
                     [promise = job.promise](QFuture<std::optional<QString>> f) {
                         promise->addResult(f.result());
                         promise->finish();
                     });
        return;
    }
    // A target stays in this table from here until finish() takes it out. The entry is made before
    // the job is moved into the queue, which leaves job without its strings.
    m_promises.insert(job.target, job.promise);
    m_queue.push_back(std::move(job));
    startNext();
}

void VideoThumbnailer::startNext() {
    // Fills the free slots in order of arrival. With m_parallel at 2 and three jobs, two start and
    // the third waits until a finished job calls this again.
    while (m_running < m_parallel && !m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        start(std::move(job));
    }
}

void VideoThumbnailer::start(Job job) {
    ++m_running;
    // The media back end changes a player's state synchronously and its video sink waits
    // for the player's thread; on the interface thread that froze the window for a second
    // or more per video on a busy machine.
    QMetaObject::invokeMethod(
        m_decoderContext, [this, videoPath = job.videoPath, target = job.target] {
            grabFirstFrame(videoPath, target, [this, target](const std::optional<QString> &result) {
                // The result arrives on the decoding thread, and this call carries it back to the
                // thread that owns the counters and tables. The slot is released before
                // startNext(), which would otherwise still find it taken.
                QMetaObject::invokeMethod(this, [this, target, result] {
                    --m_running;
                    finish(target, result);
                    startNext();
                });
            });
        });
}

void VideoThumbnailer::grabFirstFrame(const QString &videoPath, const QString &target,
                                      std::function<void(const std::optional<QString> &)> done) {
    auto *player = new QMediaPlayer(m_decoderContext);
    auto *sink = new QVideoSink(player);
    player->setVideoSink(sink);
    // Shared by all copies of give, so that done runs at most once even when an error and a status
    // change both report the same failure. A second call would lower m_running twice for one job.
    auto settled = std::make_shared<bool>(false);
    auto give = [player, settled, done = std::move(done)](const std::optional<QString> &result) {
        if (*settled) {
            return;
        }
        *settled = true;
        player->stop();
        // give can run inside a signal of this very player, so deletion is left to the event loop.
        player->deleteLater();
        done(result);
    };
    // Later frames are not wanted; failures after the first frame no longer count.
    auto frameTaken = std::make_shared<bool>(false);
    connect(sink, &QVideoSink::videoFrameChanged, player,
            [player, target, frameTaken, give](const QVideoFrame &frame) {
                if (*frameTaken || !frame.isValid()) {
                    return;
                }
                *frameTaken = true;
                // The player is kept until the picture is written; give then stops it and passes
                // on the file or none.
                whenFinished(QtConcurrent::run(writePicture, frame, target), player,
                             [give](QFuture<std::optional<QString>> f) { give(f.result()); });
            });
    connect(player, &QMediaPlayer::errorOccurred, player,
            [give, frameTaken, videoPath](QMediaPlayer::Error, const QString &message) {
                if (*frameTaken) {
                    return;
                }
                qWarning("[MediaService] thumbnail of %s failed: %s", qPrintable(videoPath),
                         qPrintable(message));
                give(std::nullopt);
            });
    connect(player, &QMediaPlayer::mediaStatusChanged, player,
            [player, give, frameTaken](QMediaPlayer::MediaStatus status) {
                // Playback starts only once the media is loaded, and it is what makes frames reach
                // the sink.
                if (status == QMediaPlayer::LoadedMedia) {
                    player->play();
                } else if (!*frameTaken && (status == QMediaPlayer::InvalidMedia ||
                                            status == QMediaPlayer::EndOfMedia)) {
                    // The media is unreadable or ended without a valid frame, as a file with sound
                    // only would.
                    give(std::nullopt);
                }
            });
    // The source is set last, when all handlers are connected, so that no early status or error is
    // missed.
    player->setSource(QUrl::fromLocalFile(videoPath));
}

void VideoThumbnailer::finish(const QString &target, const std::optional<QString> &result) {
    // Taking the entry out lets a later request for the same target start a new job, for instance
    // after a failure.
    const auto promise = m_promises.take(target);
    if (promise) {
        promise->addResult(result);
        promise->finish();
    }
}
