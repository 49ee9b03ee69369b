/*
 * Builds a black full-size player page around one AudioPlayback and starts it as soon as the
 * widgets are in place. Clicks and keys go to the playback or out through closeRequested(). The
 * playback answers with changed(), and refresh() then redraws the button, slider and both times
 * from its current state. The page does not close itself; it leaves that to whoever receives the
 * signal.
 */
#include "ui/media/audio_player_screen.h"

#include "core/media/media_service.h"
#include "ui/common/elided_label.h"
#include "ui/common/line_icon_label.h"
#include "ui/common/line_icons.h"
#include "ui/media/audio_playback.h"
#include "ui/media/download_flow.h"
#include "ui/media/viewer_chrome.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

// The download service is kept as a reference, so it has to outlive this screen. The playback is a
// child of the screen and is destroyed with it.
AudioPlayerScreen::AudioPlayerScreen(const QString &absolutePath, DownloadService &downloads,
                                     QWidget *parent)
    : QWidget(parent),
      m_path(absolutePath),
      m_downloads(downloads),
      m_playback(new AudioPlayback(absolutePath, this)) {
    setObjectName(QStringLiteral("audioPlayerScreen"));
    // Lets the screen take keyboard focus by click or Tab, which keyPressEvent() needs to receive
    // Space and Escape.
    setFocusPolicy(Qt::StrongFocus);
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
    // This stretch of 1 and the stretch of 2 at the end share out the spare height, so 90 spare
    // pixels put 30 above the content and 60 below it.
    column->addStretch(1);

    auto *note = new LineIconLabel(LineIcons::Kind::audio, 80, dim, this);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    auto *name = new ElidedLabel(MediaService::displayName(absolutePath), 2, this);
    name->setObjectName(QStringLiteral("audioName"));
    QPalette white = name->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    name->setPalette(white);
    QFont nameFont = name->font();
    // 18 * 0.75 is 13.5 points, the size of 18 pixels at 96 dpi.
    nameFont.setPointSizeF(18 * 0.75);
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    column->addWidget(name);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("audioScreenSlider"));
    m_playback->followSlider(m_slider);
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
    // The radius is half of the fixed 64 pixel side, which turns the square button into a circle.
    // Change both together.
    m_playButton->setStyleSheet(
        QStringLiteral("QToolButton { background: white; border-radius: 32px; }"));
    connect(m_playButton, &QToolButton::clicked, this, &AudioPlayerScreen::togglePlayPause);
    column->addWidget(m_playButton, 0, Qt::AlignHCenter);
    column->addStretch(2);

    connect(m_playback, &AudioPlayback::changed, this, &AudioPlayerScreen::refresh);
    // Runs after the slider, labels and button exist, because refresh() uses them all without
    // checking. It also fills in the paused state and zero times before the player reports
    // anything.
    refresh();
    // Comes after the connection to changed(), so no state change from this start is missed.
    m_playback->play();
}

bool AudioPlayerScreen::isPlaying() const {
    return m_playback->isPlaying();
}

void AudioPlayerScreen::togglePlayPause() {
    m_playback->togglePlayPause();
}

QMediaPlayer *AudioPlayerScreen::player() const {
    return m_playback->player();
}

// Redraws everything from the playback instead of tracking what changed, so one signal serves
// state, position and length. It must stay cheap, since it runs on each position update.
void AudioPlayerScreen::refresh() {
    m_playButton->setIcon(LineIcons::icon(
        m_playback->isPlaying() ? LineIcons::Kind::pause : LineIcons::Kind::play, 36, Qt::black));
    m_playback->showOn(m_slider);
    m_positionLabel->setText(MediaService::formatDuration(m_playback->position()));
    m_durationLabel->setText(MediaService::formatDuration(m_playback->duration()));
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
        // The base class ignores keys it does not use, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}
