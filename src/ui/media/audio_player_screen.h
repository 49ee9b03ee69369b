#pragma once

#include <QString>
#include <QWidget>

class AudioPlayback;
class DownloadService;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

// One audio attachment in the side panel (or full-window): a note, the file's name, a
// position slider with both times and a round play/pause button. Plays at once; Space
// plays or pauses, Escape closes.
class AudioPlayerScreen : public QWidget {
    Q_OBJECT

public:
    AudioPlayerScreen(const QString &absolutePath, DownloadService &downloads,
                      QWidget *parent = nullptr);

    bool isPlaying() const;
    void togglePlayPause();
    QMediaPlayer *player() const;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    QString m_path;
    DownloadService &m_downloads;
    AudioPlayback *m_playback;
    QSlider *m_slider;
    QLabel *m_positionLabel;
    QLabel *m_durationLabel;
    QToolButton *m_playButton;
};
