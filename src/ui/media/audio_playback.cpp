/*
 * Wraps one media player and mirrors its state into plain fields. Player signals update the
 * length, position and playing flag and then emit changed(), on which a host calls showOn() to
 * redraw its slider. Dragging goes the other way, from the slider straight to the player.
 */
#include "ui/media/audio_playback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QSlider>
#include <QUrl>

#include <algorithm>
#include <limits>

AudioPlayback::AudioPlayback(const QString &absolutePath, QObject *parent)
    : QObject(parent), m_path(absolutePath), m_player(new QMediaPlayer(this)) {
    m_player->setAudioOutput(new QAudioOutput(m_player));
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        m_duration = duration;
        Q_EMIT changed();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        m_position = position;
        Q_EMIT changed();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                m_playing = state == QMediaPlayer::PlayingState;
                Q_EMIT changed();
            });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        // At the end of the file the fields go back to paused at 0, so the next toggle calls
        // play() instead of pause().
        if (s == QMediaPlayer::EndOfMedia) {
            m_playing = false;
            m_position = 0;
            Q_EMIT changed();
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) {
                qWarning("[MediaService] Audio play failed: %s: %s", qPrintable(m_path),
                         qPrintable(message));
            });
}

void AudioPlayback::play() {
    if (m_player->source().isEmpty()) {
        m_player->setSource(QUrl::fromLocalFile(m_path));
    }
    m_player->play();
}

void AudioPlayback::togglePlayPause() {
    if (m_playing) {
        m_player->pause();
    } else {
        play();
    }
}

void AudioPlayback::followSlider(QSlider *slider) {
    // sliderMoved comes from dragging and not from setValue(), so showOn() can move the handle
    // without causing a seek.
    connect(slider, &QSlider::sliderMoved, m_player, &QMediaPlayer::setPosition);
}

void AudioPlayback::showOn(QSlider *slider) const {
    // The length is in qint64 and the slider takes int: 0 gives a maximum of 1, and a huge length
    // stops at the int limit.
    slider->setMaximum(int(std::clamp<qint64>(m_duration, 1, std::numeric_limits<int>::max())));
    if (!slider->isSliderDown()) {
        slider->setValue(int(std::min<qint64>(m_position, slider->maximum())));
    }
}
