#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Makes one still image per video and keeps it in a directory, so that a video is
// decoded once however often its card is built. Lives on the interface thread; the
// players run on a decoding thread of their own and the picture is scaled and written
// on the thread pool.
class VideoThumbnailer : public QObject {
    Q_OBJECT

public:
    // `directory` holds the pictures (created when missing); at most `parallel` videos
    // are opened at once, the rest wait their turn.
    explicit VideoThumbnailer(QString directory, int parallel = 2, QObject *parent = nullptr);
    ~VideoThumbnailer() override;

    // The picture of the video at the absolute `videoPath`, or none when the video
    // gives no frame. A changed video (size or modification time) gets a new picture.
    QFuture<std::optional<QString>> thumbnail(const QString &videoPath);

    static constexpr int kLongestSide = 480;

private:
    struct Job {
        QString videoPath;
        QString target;
        std::shared_ptr<QPromise<std::optional<QString>>> promise;
    };

    void enqueue(Job job);
    void startNext();
    void start(Job job);
    // Runs on the decoding thread; `done` is called there with the picture's file.
    void grabFirstFrame(const QString &videoPath, const QString &target,
                        std::function<void(const std::optional<QString> &)> done);
    void finish(const QString &target, const std::optional<QString> &result);

    QString m_directory;
    int m_parallel;
    int m_running = 0;
    std::deque<Job> m_queue;
    // The promise of each picture being made, by its file; a second request for the same
    // video waits on it.
    QHash<QString, std::shared_ptr<QPromise<std::optional<QString>>>> m_promises;
    QThread m_decoderThread;
    // Lives on the decoding thread and owns the players there.
    QObject *m_decoderContext;
};
