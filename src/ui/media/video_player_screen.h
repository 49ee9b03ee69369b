#pragma once

#include <QString>
#include <QWidget>

class DownloadService;
class FlickToDismiss;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class VideoFrameView;

// One video on black with overlay controls (close, "Download", position slider, time,
// play/pause) that a tap on the picture shows or hides. Starts playing once loaded and
// does not repeat; Space plays or pauses, Escape or a flick up closes.
class VideoPlayerScreen : public QWidget {
    Q_OBJECT

public:
    VideoPlayerScreen(const QString &absolutePath, DownloadService &downloads,
                      QWidget *parent = nullptr);

    bool isInitialized() const { return m_initialized; }
    bool controlsVisible() const { return m_controlsVisible; }
    void setControlsVisible(bool visible);
    void togglePlayPause();
    QMediaPlayer *player() const { return m_player; }
    QString timeText() const;
    FlickToDismiss *flick() const { return m_flick; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void placeContent();

    QString m_path;
    DownloadService &m_downloads;
    QMediaPlayer *m_player;
    QWidget *m_content;
    VideoFrameView *m_view;
    QWidget *m_topBar;
    QWidget *m_bottomBar;
    QSlider *m_slider;
    QLabel *m_time;
    QToolButton *m_playButton;
    FlickToDismiss *m_flick;
    bool m_initialized = false;
    bool m_controlsVisible = true;
};
