#pragma once

#include <QObject>
#include <QString>

class QMediaPlayer;
class QSlider;

// The playback of one audio file behind a player widget: loads the file on the first
// play, keeps the playing flag, length and position the widget shows and says when
// they change. A file that cannot be played writes one diagnostic line.
class AudioPlayback : public QObject {
    Q_OBJECT

public:
    AudioPlayback(const QString &absolutePath, QObject *parent);

    bool isPlaying() const { return m_playing; }
    qint64 duration() const { return m_duration; }
    qint64 position() const { return m_position; }
    QMediaPlayer *player() const { return m_player; }

    void play();
    void togglePlayPause();
    // Moves to the slider's position while it is dragged.
    void followSlider(QSlider *slider);
    // The slider's range (at least 1 ms, so an unknown length still draws) and, unless
    // it is being dragged, its value.
    void showOn(QSlider *slider) const;

Q_SIGNALS:
    void changed();

private:
    QString m_path;
    QMediaPlayer *m_player;
    bool m_playing = false;
    qint64 m_duration = 0;
    qint64 m_position = 0;
};
