#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QMediaPlayer;
class QToolButton;
class VideoFrameView;
class VideoThumbnailer;

// A video attachment inside a card. It shows the video's thumbnail (made off the
// interface thread by the thumbnailer) with a play button and loads the video only when
// played; a locked one shows the thumbnail blurred under a lock. Shown large when it is
// the memo's only video, else as a 150 × 120 tile.
class InlineVideoPlayer : public QWidget {
    Q_OBJECT

public:
    InlineVideoPlayer(const QString &absolutePath, bool single, bool locked,
                      VideoThumbnailer *thumbnailer, QWidget *parent = nullptr);

    bool isInitialized() const { return m_player != nullptr && m_initialized; }
    bool isPlaying() const { return m_playing; }
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    QMediaPlayer *player() const { return m_player; }

    void togglePlayPause();
    // Pauses first, then asks the host to show the video full-size.
    void openFullscreen();

    bool hasHeightForWidth() const override { return m_single; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void fullscreenRequested();
    // The thumbnail arrived (or none could be made).
    void thumbnailSettled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void settleThumbnail(const QImage &image);
    // The thumbnail decoded again for the size and pixel ratio it is drawn at.
    void requestThumbnail(const QSize &devicePixels);
    void initializeVideo();
    void layoutChildren();
    void paintPlayButton(QPainter &painter, const QRectF &area, bool lock) const;

    QString m_path;
    bool m_single;
    bool m_locked;
    QString m_thumbnailPath;  // the stored picture; empty until it is known
    QString m_requestedKey;
    QImage m_thumbnail;
    QMediaPlayer *m_player = nullptr;
    VideoFrameView *m_view = nullptr;
    QWidget *m_veil = nullptr;
    QToolButton *m_fullscreenButton = nullptr;
    bool m_initialized = false;
    bool m_playing = false;
};
