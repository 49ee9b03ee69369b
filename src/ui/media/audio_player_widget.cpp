/*
 * Lays out a compact player row whose controls drive one AudioPlayback. The playback reports back
 * through changed(), and refresh() then updates the icon, slider and remaining time. Unlike the
 * controls for playing, the full view and the download are passed on as signals for the host to
 * carry out. Nothing plays until the button is clicked or togglePlayPause() is called.
 */
#include "ui/media/audio_player_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/media/media_service.h"
#include "ui/common/line_icons.h"
#include "ui/media/audio_playback.h"
#include "ui/media/media_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

namespace {

// Makes a flat square button for the secondary actions. The parent owns it, and the caller still
// has to add it to a layout and connect it.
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
    : QWidget(parent), m_playback(new AudioPlayback(absolutePath, this)) {
    setObjectName(QStringLiteral("audioPlayer"));
    // The row fills the width it is given but keeps the height of its size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor ink = palette().color(QPalette::WindowText);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    m_playButton = new QToolButton(this);
    m_playButton->setObjectName(QStringLiteral("audioPlay"));
    m_playButton->setFixedSize(36, 36);
    m_playButton->setIconSize(QSize(20, 20));
    // A radius of 18 is half of the 36 pixel side, so the background is a circle. It is filled
    // with the text colour, and refresh() draws the icon on it in the Base colour for contrast.
    m_playButton->setStyleSheet(
        QStringLiteral("QToolButton { border-radius: 18px; background: %1; }").arg(ink.name()));
    connect(m_playButton, &QToolButton::clicked, this, &AudioPlayerWidget::togglePlayPause);
    row->addWidget(m_playButton);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("audioSlider"));
    m_playback->followSlider(m_slider);
    // The stretch of 1 gives the slider all the spare width, while the buttons and the time keep
    // their own size.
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
    // One click opens the menu at once; the button has no action of its own.
    more->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the button is made the parent to have the menu deleted
    // with it.
    auto *menu = new QMenu(more);
    QAction *download = menu->addAction(LineIcons::icon(LineIcons::Kind::download, 18, ink),
                                        AppLocalizations::current().mediaDownload());
    download->setObjectName(QStringLiteral("download"));
    connect(download, &QAction::triggered, this, &AudioPlayerWidget::downloadRequested);
    more->setMenu(menu);
    row->addWidget(more);

    connect(m_playback, &AudioPlayback::changed, this, &AudioPlayerWidget::refresh);
    // Has to follow the creation of the button, slider and label, which refresh() uses unchecked.
    refresh();
}

bool AudioPlayerWidget::isPlaying() const {
    return m_playback->isPlaying();
}

void AudioPlayerWidget::togglePlayPause() {
    m_playback->togglePlayPause();
}

void AudioPlayerWidget::refresh() {
    const QColor surface = palette().color(QPalette::Base);
    m_playButton->setIcon(LineIcons::icon(
        m_playback->isPlaying() ? LineIcons::Kind::pause : LineIcons::Kind::play, 20, surface));
    m_playback->showOn(m_slider);
    // The time counts down: a length of 200000 ms at position 50000 shows 150000 ms. Before the
    // length is known both are 0, and after the end the position is back at 0, so the full length
    // shows again.
    m_remaining->setText(
        MediaService::formatDuration(m_playback->duration() - m_playback->position()));
}

void AudioPlayerWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MediaPalette::paintBox(painter, rect(), 24, palette());
}
