#pragma once

#include <QString>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

// An audio attachment inside a card: play/pause, a position slider, the remaining time,
// an open-in-full button (when the host has a side panel) and a menu with "Download".
// Each player is independent; closing the card stops it.
class AudioPlayerWidget : public QWidget {
    Q_OBJECT

public:
    AudioPlayerWidget(const QString &absolutePath, bool canOpenInFull, QWidget *parent = nullptr);

    bool isPlaying() const { return m_playing; }
    void togglePlayPause();

Q_SIGNALS:
    void openInFullRequested();
    void downloadRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QString m_path;
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
    bool m_playing = false;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    QToolButton *m_playButton;
    QSlider *m_slider;
    QLabel *m_remaining;
};
