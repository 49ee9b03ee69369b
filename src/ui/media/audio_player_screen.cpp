#include "ui/media/audio_player_screen.h"

#include "core/media/media_service.h"
#include "ui/common/elided_label.h"
#include "ui/common/line_icons.h"
#include "ui/media/download_flow.h"
#include "ui/media/viewer_chrome.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

AudioPlayerScreen::AudioPlayerScreen(const QString &absolutePath, DownloadService &downloads,
                                     QWidget *parent)
    : QWidget(parent),
      m_path(absolutePath),
      m_downloads(downloads),
      m_player(new QMediaPlayer(this)) {
    setObjectName(QStringLiteral("audioPlayerScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    const QColor dim(255, 255, 255, 138);

    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    QToolButton *close = ViewerChrome::closeButton(this, Qt::white);
    connect(close, &QToolButton::clicked, this, &AudioPlayerScreen::closeRequested);
    top->addWidget(close);
    top->addStretch(1);
    auto *download = new QToolButton(this);
    download->setObjectName(QStringLiteral("audioDownload"));
    download->setAutoRaise(true);
    download->setIconSize(QSize(24, 24));
    download->setIcon(LineIcons::icon(LineIcons::Kind::download, 24, Qt::white));
    connect(download, &QToolButton::clicked, this,
            [this] { DownloadFlow::start(this, m_downloads, QStringLiteral("aud"), m_path); });
    top->addWidget(download);
    column->addLayout(top);
    column->addStretch(1);

    auto *note = new QLabel(this);
    note->setPixmap(LineIcons::pixmap(LineIcons::Kind::audio, 80, dim, devicePixelRatioF()));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    auto *name = new ElidedLabel(MediaService::displayName(absolutePath), 2, this);
    name->setObjectName(QStringLiteral("audioName"));
    QPalette white = name->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    name->setPalette(white);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(18 * 0.75);
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    column->addWidget(name);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("audioScreenSlider"));
    connect(m_slider, &QSlider::sliderMoved, m_player, &QMediaPlayer::setPosition);
    column->addWidget(m_slider);
    auto *times = new QHBoxLayout;
    m_positionLabel = new QLabel(this);
    m_positionLabel->setObjectName(QStringLiteral("audioPosition"));
    m_durationLabel = new QLabel(this);
    m_durationLabel->setObjectName(QStringLiteral("audioDuration"));
    for (QLabel *label : {m_positionLabel, m_durationLabel}) {
        label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,138); font-size: 13px;"));
    }
    times->addWidget(m_positionLabel);
    times->addStretch(1);
    times->addWidget(m_durationLabel);
    column->addLayout(times);

    m_playButton = new QToolButton(this);
    m_playButton->setObjectName(QStringLiteral("audioScreenPlay"));
    m_playButton->setFixedSize(64, 64);
    m_playButton->setIconSize(QSize(36, 36));
    m_playButton->setStyleSheet(
        QStringLiteral("QToolButton { background: white; border-radius: 32px; }"));
    connect(m_playButton, &QToolButton::clicked, this, &AudioPlayerScreen::togglePlayPause);
    column->addWidget(m_playButton, 0, Qt::AlignHCenter);
    column->addStretch(2);

    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        m_duration = duration;
        refresh();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        m_position = position;
        refresh();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                m_playing = state == QMediaPlayer::PlayingState;
                refresh();
            });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) {
            m_playing = false;
            m_position = 0;
            refresh();
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) {
                qWarning("[MediaService] Audio play failed: %s: %s", qPrintable(m_path),
                         qPrintable(message));
            });
    refresh();
    play();
}

void AudioPlayerScreen::play() {
    if (m_player->source().isEmpty()) {
        m_player->setSource(QUrl::fromLocalFile(m_path));
    }
    m_player->play();
}

void AudioPlayerScreen::togglePlayPause() {
    if (m_playing) {
        m_player->pause();
    } else {
        play();
    }
}

void AudioPlayerScreen::refresh() {
    m_playButton->setIcon(
        LineIcons::icon(m_playing ? LineIcons::Kind::pause : LineIcons::Kind::play, 36, Qt::black));
    m_slider->setMaximum(int(std::clamp<qint64>(m_duration, 1, std::numeric_limits<int>::max())));
    if (!m_slider->isSliderDown()) {
        m_slider->setValue(int(std::min<qint64>(m_position, m_slider->maximum())));
    }
    m_positionLabel->setText(MediaService::formatDuration(m_position));
    m_durationLabel->setText(MediaService::formatDuration(m_duration));
}

void AudioPlayerScreen::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), Qt::black);
}

void AudioPlayerScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
    } else if (event->key() == Qt::Key_Space) {
        togglePlayPause();
    } else {
        QWidget::keyPressEvent(event);
    }
}
