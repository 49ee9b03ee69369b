#pragma once

#include <QString>
#include <QWidget>

class AudioPlayback;
class QLabel;
class QSlider;
class QToolButton;

// An audio attachment inside a card: play/pause, a position slider, the remaining time,
// an open-in-full button (when the host has a side panel) and a menu with "Download".
// Each player is independent; closing the card stops it.
class AudioPlayerWidget : public QWidget {
    Q_OBJECT

public:
    AudioPlayerWidget(const QString &absolutePath, bool canOpenInFull, QWidget *parent = nullptr);

    bool isPlaying() const;
    void togglePlayPause();

Q_SIGNALS:
    void openInFullRequested();
    void downloadRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    AudioPlayback *m_playback;
    QToolButton *m_playButton;
    QSlider *m_slider;
    QLabel *m_remaining;
};
