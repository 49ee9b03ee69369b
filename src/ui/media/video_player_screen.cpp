/*
 * Plays one video file under two overlay bars. The player's signals drive the screen: status,
 * position, duration and state changes all end in refresh(), which redraws the button, slider and
 * time from the player's current values. User input goes the other way, straight to the player,
 * and comes back through those signals. The picture and bars sit in m_content, which follows the
 * flick while this widget stays in place and paints the fading black behind it.
 */
#include "ui/media/video_player_screen.h"

#include "core/media/media_service.h"
#include "ui/common/line_icons.h"
#include "ui/common/press_gesture.h"
#include "ui/media/download_flow.h"
#include "ui/media/flick_to_dismiss.h"
#include "ui/media/video_frame_view.h"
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

namespace {

// A bar over a gradient from 70 % black at `dark` to transparent.
class GradientBar : public QWidget {
public:
    // With darkAtTop the dark end is the upper edge, as the top bar needs; otherwise it is the
    // lower edge.
    GradientBar(bool darkAtTop, QWidget *parent) : QWidget(parent), m_darkAtTop(darkAtTop) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(m_darkAtTop ? 0 : 1, QColor(0, 0, 0, 179));
        gradient.setColorAt(m_darkAtTop ? 1 : 0, Qt::transparent);
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_darkAtTop;
};

}  // namespace

VideoPlayerScreen::VideoPlayerScreen(const QString &absolutePath, DownloadService &downloads,
                                     QWidget *parent)
    : QWidget(parent),
      m_path(absolutePath),
      m_downloads(downloads),
      m_player(new QMediaPlayer(this)),
      m_content(new QWidget(this)),
      m_view(new VideoFrameView(false, m_content)) {
    setObjectName(QStringLiteral("videoPlayer"));
    setFocusPolicy(Qt::StrongFocus);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    m_player->setVideoSink(m_view->videoSink());

    // Both bars are created after m_view under the same parent, so they lie above the picture.
    m_topBar = new GradientBar(true, m_content);
    auto *top = new QHBoxLayout(m_topBar);
    QToolButton *close = ViewerChrome::closeButton(m_topBar, Qt::white);
    connect(close, &QToolButton::clicked, this, &VideoPlayerScreen::closeRequested);
    top->addWidget(close);
    top->addStretch(1);
    top->addWidget(ViewerChrome::downloadMenuButton(m_topBar, Qt::white, [this] {
        DownloadFlow::start(this, m_downloads, QStringLiteral("vid"), m_path);
    }));

    m_bottomBar = new GradientBar(false, m_content);
    auto *bottom = new QVBoxLayout(m_bottomBar);
    m_slider = new QSlider(Qt::Horizontal, m_bottomBar);
    m_slider->setObjectName(QStringLiteral("videoSlider"));
    m_slider->setVisible(false);
    // sliderMoved comes only from dragging by the user. The setValue() call in refresh() does not
    // emit it, so following playback does not cause a seek.
    connect(m_slider, &QSlider::sliderMoved, m_player, &QMediaPlayer::setPosition);
    bottom->addWidget(m_slider);
    auto *row = new QHBoxLayout;
    m_time = new QLabel(m_bottomBar);
    m_time->setObjectName(QStringLiteral("videoTime"));
    m_time->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(m_time);
    row->addStretch(1);
    m_playButton = new QToolButton(m_bottomBar);
    m_playButton->setObjectName(QStringLiteral("videoPlay"));
    m_playButton->setAutoRaise(true);
    m_playButton->setIconSize(QSize(32, 32));
    connect(m_playButton, &QToolButton::clicked, this, &VideoPlayerScreen::togglePlayPause);
    row->addWidget(m_playButton);
    row->addStretch(1);
    row->addSpacing(48);
    bottom->addLayout(row);

    new PressGesture(m_view, [this] { setControlsVisible(!m_controlsVisible); });
    m_flick = new FlickToDismiss(this);
    // A flick moves the content and also changes the opacity of the background, hence both the new
    // placement and the repaint.
    connect(m_flick, &FlickToDismiss::offsetChanged, this, [this] {
        placeContent();
        update();
    });
    connect(m_flick, &FlickToDismiss::dismissed, this, &VideoPlayerScreen::closeRequested);

    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // The flag makes the automatic start happen once; a later report of the loaded
                // status leaves a paused video alone.
                if (status == QMediaPlayer::LoadedMedia && !m_initialized) {
                    m_initialized = true;
                    m_player->play();
                }
                refresh();
            });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) {
                qWarning("[MediaService] loading the video %s failed: %s", qPrintable(m_path),
                         qPrintable(message));
            });
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPlayerScreen::refresh);
    connect(m_player, &QMediaPlayer::durationChanged, this, &VideoPlayerScreen::refresh);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayerScreen::refresh);
    // The label and button get their first state here, and the source is set last, so that no
    // signal from loading is missed.
    refresh();
    m_player->setSource(QUrl::fromLocalFile(absolutePath));
}

QString VideoPlayerScreen::timeText() const {
    return m_time->text();
}

void VideoPlayerScreen::setControlsVisible(bool visible) {
    m_controlsVisible = visible;
    m_topBar->setVisible(visible);
    m_bottomBar->setVisible(visible);
}

void VideoPlayerScreen::togglePlayPause() {
    // Before the video has loaded, Space and the button do nothing.
    if (!m_initialized) {
        return;
    }
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    // At the end of the video, play starts over from the beginning. An unknown duration is 0, and
    // without the first test a position of 0 would count as the end.
    if (m_player->duration() > 0 && m_player->position() >= m_player->duration()) {
        m_player->setPosition(0);
    }
    m_player->play();
}

void VideoPlayerScreen::refresh() {
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_playButton->setIcon(
        LineIcons::icon(playing ? LineIcons::Kind::pause : LineIcons::Kind::play, 32, Qt::white));
    m_slider->setVisible(m_initialized);
    // Until loading is done there is no usable position or duration, so the slider stays hidden
    // and the time shows dashes.
    if (!m_initialized) {
        m_time->setText(QStringLiteral("--:-- / --:--"));
        return;
    }
    const qint64 duration = m_player->duration();
    // The slider counts milliseconds in an int, while the player uses 64 bits. A duration of 0
    // becomes 1, which keeps the range from being empty, and very long ones stop at the largest
    // int.
    m_slider->setMaximum(int(std::clamp<qint64>(duration, 1, std::numeric_limits<int>::max())));
    // While the user holds the handle, playback must not pull it away; the time label still
    // updates.
    if (!m_slider->isSliderDown()) {
        m_slider->setValue(int(std::min<qint64>(m_player->position(), m_slider->maximum())));
    }
    m_time->setText(MediaService::formatDuration(m_player->position()) + QStringLiteral(" / ") +
                    MediaService::formatDuration(duration));
}

// Lays out by hand, since the bars overlap the picture. Only m_content takes the flick offset; the
// view and bars are placed relative to it and move along. For example, at height 600 a bottom bar
// of 80 starts at 520 inside m_content, whatever the offset.
void VideoPlayerScreen::placeContent() {
    m_content->setGeometry(0, int(m_flick->offset()), width(), height());
    m_view->setGeometry(m_content->rect());
    const int topHeight = m_topBar->sizeHint().height();
    const int bottomHeight = m_bottomBar->sizeHint().height();
    m_topBar->setGeometry(0, 0, width(), topHeight);
    m_bottomBar->setGeometry(0, height() - bottomHeight, width(), bottomHeight);
}

void VideoPlayerScreen::resizeEvent(QResizeEvent *) {
    placeContent();
}

void VideoPlayerScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QColor black(Qt::black);
    // The black fades with the flick offset, so it has to be read anew at each paint.
    black.setAlphaF(FlickToDismiss::backgroundOpacity(m_flick->offset()));
    painter.fillRect(rect(), black);
}

void VideoPlayerScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
    } else if (event->key() == Qt::Key_Space) {
        togglePlayPause();
    } else {
        // Other keys go to the base class, which leaves them to the parent widget.
        QWidget::keyPressEvent(event);
    }
}
