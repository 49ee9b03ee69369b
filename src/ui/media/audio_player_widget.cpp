#include "ui/media/audio_player_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/media/media_service.h"
#include "ui/common/line_icons.h"
#include "ui/media/media_palette.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QUrl>

namespace {

QToolButton *iconButton(LineIcons::Kind kind, int iconSize, int size, const QColor &color,
                        QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(size, size);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setIcon(LineIcons::icon(kind, iconSize, color));
    return button;
}

}  // namespace

AudioPlayerWidget::AudioPlayerWidget(const QString &absolutePath, bool canOpenInFull,
                                     QWidget *parent)
    : QWidget(parent),
      m_path(absolutePath),
      m_player(new QMediaPlayer(this)),
      m_output(new QAudioOutput(this)) {
    setObjectName(QStringLiteral("audioPlayer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_player->setAudioOutput(m_output);
    const QColor ink = palette().color(QPalette::WindowText);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    m_playButton = new QToolButton(this);
    m_playButton->setObjectName(QStringLiteral("audioPlay"));
    m_playButton->setFixedSize(36, 36);
    m_playButton->setIconSize(QSize(20, 20));
    m_playButton->setStyleSheet(
        QStringLiteral("QToolButton { border-radius: 18px; background: %1; }").arg(ink.name()));
    connect(m_playButton, &QToolButton::clicked, this, &AudioPlayerWidget::togglePlayPause);
    row->addWidget(m_playButton);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("audioSlider"));
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int value) { m_player->setPosition(value); });
    row->addWidget(m_slider, 1);

    m_remaining = new QLabel(this);
    m_remaining->setObjectName(QStringLiteral("audioRemaining"));
    QFont small = m_remaining->font();
    small.setPointSizeF(12 * 0.75);
    m_remaining->setFont(small);
    row->addWidget(m_remaining);

    if (canOpenInFull) {
        auto *full = iconButton(LineIcons::Kind::fullscreen, 18, 32, ink, this);
        full->setObjectName(QStringLiteral("audioOpenInFull"));
        connect(full, &QToolButton::clicked, this, &AudioPlayerWidget::openInFullRequested);
        row->addWidget(full);
    }
    auto *more = iconButton(LineIcons::Kind::more, 18, 32, ink, this);
    more->setObjectName(QStringLiteral("audioMenu"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    QAction *download = menu->addAction(LineIcons::icon(LineIcons::Kind::download, 18, ink),
                                        AppLocalizations::current().mediaDownload());
    download->setObjectName(QStringLiteral("download"));
    connect(download, &QAction::triggered, this, &AudioPlayerWidget::downloadRequested);
    more->setMenu(menu);
    row->addWidget(more);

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
                qWarning("[MediaService] Audio play failed (file missing?): %s: %s",
                         qPrintable(m_path), qPrintable(message));
            });
    refresh();
}

void AudioPlayerWidget::togglePlayPause() {
    if (m_playing) {
        m_player->pause();
        return;
    }
    if (m_player->source().isEmpty()) {
        m_player->setSource(QUrl::fromLocalFile(m_path));
    }
    m_player->play();
}

void AudioPlayerWidget::refresh() {
    const QColor surface = palette().color(QPalette::Base);
    m_playButton->setIcon(
        LineIcons::icon(m_playing ? LineIcons::Kind::pause : LineIcons::Kind::play, 20, surface));
    m_slider->setMaximum(int(std::clamp<qint64>(m_duration, 1, std::numeric_limits<int>::max())));
    if (!m_slider->isSliderDown()) {
        m_slider->setValue(int(std::min<qint64>(m_position, m_slider->maximum())));
    }
    m_remaining->setText(MediaService::formatDuration(m_duration - m_position));
}

void AudioPlayerWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MediaPalette::paintBox(painter, rect(), 24, palette());
}
