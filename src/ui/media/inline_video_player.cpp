/*
 * Plays a video in place, starting from a still picture. The constructor fetches the thumbnail,
 * and paintEvent() draws it and asks for a sharper decode at the drawn size. The first
 * togglePlayPause() creates the player and frame view; once the media is loaded, the veil and
 * fullscreen button are added and playback starts. From then on m_playing decides whether the veil
 * shows, and layoutChildren() must run after each change to it. A load that fails removes the
 * player, which brings back the still picture.
 */
#include "ui/media/inline_video_player.h"

#include "core/common/when_finished.h"
#include "core/media/video_thumbnailer.h"
#include "ui/common/line_icons.h"
#include "ui/media/image_loader.h"
#include "ui/media/media_palette.h"
#include "ui/media/video_frame_view.h"

#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QUrl>

#include <cmath>

namespace {

constexpr QSize kTile(150, 120);
constexpr int kSingleHeight = 200;

// The veil and play button over a paused video; clicks pass through to the player.
class PausedVeil : public QWidget {
public:
    // The button's painting is passed in as a function, so the veil and the still picture share
    // paintPlayButton().
    PausedVeil(InlineVideoPlayer *player, std::function<void(QPainter &)> paintButton)
        : QWidget(player), m_paintButton(std::move(paintButton)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Alpha 77 of 255 darkens the paused frame by about 30 %.
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
        m_paintButton(painter);
    }

private:
    std::function<void(QPainter &)> m_paintButton;
};

}  // namespace

InlineVideoPlayer::InlineVideoPlayer(const QString &absolutePath, bool single, bool locked,
                                     VideoThumbnailer *thumbnailer, QWidget *parent)
    : QWidget(parent), m_path(absolutePath), m_single(single), m_locked(locked) {
    setObjectName(QStringLiteral("inlineVideo"));
    setCursor(Qt::PointingHandCursor);
    if (single) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        setFixedSize(kTile);
    }
    // Without a thumbnailer or path the icon placeholder stays, and thumbnailSettled is not
    // emitted.
    if (!thumbnailer || absolutePath.isEmpty()) {
        return;
    }
    whenFinished(thumbnailer->thumbnail(absolutePath), this,
                 [this](QFuture<std::optional<QString>> f) {
                     const std::optional<QString> picture = f.result();
                     // No picture still goes through settleThumbnail(), so listeners hear that the
                     // wait is over.
                     if (!picture) {
                         settleThumbnail(QImage());
                         return;
                     }
                     // At the stored size first: its shape sets the player's height.
                     m_thumbnailPath = *picture;
                     // m_locked fills the request's blur flag, here and in requestThumbnail(), so
                     // a locked video is drawn from blurred pixels only.
                     const ImageLoader::Request request{
                         *picture, QSize(VideoThumbnailer::kLongestSide, 0), m_locked};
                     ImageLoader::instance().load(
                         request, this, [this](const QImage &image) { settleThumbnail(image); });
                 });
}

void InlineVideoPlayer::settleThumbnail(const QImage &image) {
    m_thumbnail = image;
    // heightForWidth() depends on the picture's shape, so the layout has to ask again. The signal
    // comes last, when the new size already applies.
    updateGeometry();
    update();
    Q_EMIT thumbnailSettled();
}

void InlineVideoPlayer::requestThumbnail(const QSize &devicePixels) {
    const ImageLoader::Request request{m_thumbnailPath, devicePixels, m_locked};
    const QString key = request.key();
    // This is called from paintEvent(), and an arriving image triggers a repaint that asks for the
    // same size. The check ends that circle, and also keeps a failed size from being requested on
    // each paint.
    if (key == m_requestedKey) {
        return;
    }
    // Set before load(), which may call back at once from the cache. The callback compares keys,
    // so an image for a size no longer wanted is dropped.
    m_requestedKey = key;
    ImageLoader::instance().load(request, this, [this, key](const QImage &image) {
        if (key == m_requestedKey && !image.isNull()) {
            m_thumbnail = image;
            update();
        }
    });
}

int InlineVideoPlayer::heightForWidth(int width) const {
    // The video's own frame size wins over the thumbnail, and the fixed height serves until either
    // is known. A 1920×1080 frame at width 320 gives 320 * 1080 / 1920 = 180.
    if (m_view && m_view->frameSize().isValid()) {
        const QSize frame = m_view->frameSize();
        return width * frame.height() / std::max(1, frame.width());
    }
    if (!m_thumbnail.isNull()) {
        return width * m_thumbnail.height() / std::max(1, m_thumbnail.width());
    }
    return kSingleHeight;
}

QSize InlineVideoPlayer::sizeHint() const {
    return m_single ? QSize(320, heightForWidth(320)) : kTile;
}

void InlineVideoPlayer::togglePlayPause() {
    if (m_locked) {
        return;
    }
    // The first press only starts loading; playback begins by itself once the media is loaded.
    // Presses during loading are ignored below.
    if (!m_player) {
        initializeVideo();
        return;
    }
    if (!m_initialized) {
        return;
    }
    if (m_playing) {
        m_player->pause();
        m_playing = false;
    } else {
        // At the end, play starts over from the beginning. A duration of 0 means it is not known,
        // so the position cannot be judged.
        if (m_player->duration() > 0 && m_player->position() >= m_player->duration()) {
            m_player->setPosition(0);
        }
        m_player->play();
        m_playing = true;
    }
    layoutChildren();
}

void InlineVideoPlayer::openFullscreen() {
    if (m_player) {
        m_player->pause();
    }
    // Cleared before layoutChildren(), which shows the veil from this flag. Without a player only
    // the signal has an effect.
    m_playing = false;
    layoutChildren();
    Q_EMIT fullscreenRequested();
}

void InlineVideoPlayer::initializeVideo() {
    m_player = new QMediaPlayer(this);
    m_view = new VideoFrameView(!m_single, this);
    // Clicks on the video have to reach this widget, not the frame view.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the media is loaded, so the thumbnail stays in sight meanwhile.
    m_view->hide();
    m_player->setVideoSink(m_view->videoSink());
    auto fail = [this](const QString &message) {
        qWarning("[MediaService] Video init failed (file missing?): %s: %s", qPrintable(m_path),
                 qPrintable(message));
        // This runs inside one of the player's own signals, so the objects are deleted later, not
        // here. With m_player null, the next press tries to load again.
        m_player->deleteLater();
        m_player = nullptr;
        m_view->deleteLater();
        m_view = nullptr;
    };
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this, fail](QMediaPlayer::Error, const QString &message) {
                if (!m_initialized) {
                    fail(message);
                }
            });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this, fail](QMediaPlayer::MediaStatus status) {
                // The player can report this status more than once; m_initialized makes sure the
                // overlays are created a single time.
                if (status == QMediaPlayer::LoadedMedia && !m_initialized) {
                    m_initialized = true;
                    m_view->show();
                    m_veil = new PausedVeil(
                        this, [this](QPainter &p) { paintPlayButton(p, QRectF(rect()), false); });
                    m_fullscreenButton = new QToolButton(this);
                    m_fullscreenButton->setObjectName(QStringLiteral("videoFullscreen"));
                    m_fullscreenButton->setFixedSize(32, 32);
                    m_fullscreenButton->setIconSize(QSize(20, 20));
                    m_fullscreenButton->setIcon(
                        LineIcons::icon(LineIcons::Kind::fullscreen, 20, Qt::white));
                    m_fullscreenButton->setStyleSheet(QStringLiteral(
                        "QToolButton { background: rgba(0,0,0,153); border-radius: 4px; }"));
                    connect(m_fullscreenButton, &QToolButton::clicked, this,
                            &InlineVideoPlayer::openFullscreen);
                    // A child added to a visible parent stays hidden until shown. The veil needs
                    // no such call, as layoutChildren() sets its visibility.
                    m_fullscreenButton->show();
                    m_player->play();
                    m_playing = true;
                    layoutChildren();
                } else if (status == QMediaPlayer::InvalidMedia && !m_initialized) {
                    fail(QStringLiteral("invalid media"));
                } else if (status == QMediaPlayer::EndOfMedia) {
                    // The position stays at the end; togglePlayPause() rewinds on the next press.
                    m_playing = false;
                    layoutChildren();
                }
            });
    // The frame size may become valid only during playback, and heightForWidth() then switches to
    // it.
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] { updateGeometry(); });
    // Comes after the connections, so that no status or error from loading is missed.
    m_player->setSource(QUrl::fromLocalFile(m_path));
}

// Also runs on resizes before any video exists, hence the null checks. The button is raised after
// the veil, so it stays on top and undimmed.
void InlineVideoPlayer::layoutChildren() {
    if (m_view) {
        m_view->setGeometry(rect());
    }
    if (m_veil) {
        m_veil->setGeometry(rect());
        m_veil->setVisible(!m_playing);
        m_veil->raise();
    }
    if (m_fullscreenButton) {
        // The button is 32 wide with a margin of 4: in a 320×180 player it sits at (284, 144).
        m_fullscreenButton->move(width() - 4 - 32, height() - 4 - 32);
        m_fullscreenButton->raise();
    }
}

void InlineVideoPlayer::resizeEvent(QResizeEvent *) {
    layoutChildren();
}

// Sizes follow the layout: the large player has a circle of 56 with a play icon of 36 or a lock of
// 28, the tile 40 with 24 or 20.
void InlineVideoPlayer::paintPlayButton(QPainter &painter, const QRectF &area, bool lock) const {
    const int circle = m_single ? 56 : 40;
    const int icon = lock ? (m_single ? 28 : 20) : (m_single ? 36 : 24);
    QRectF c(0, 0, circle, circle);
    c.moveCenter(area.center());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, lock ? 128 : 153));
    painter.drawEllipse(c);
    QRectF i(0, 0, icon, icon);
    i.moveCenter(c.center());
    LineIcons::paint(painter, lock ? LineIcons::Kind::lock : LineIcons::Kind::play, i, Qt::white);
}

void InlineVideoPlayer::paintEvent(QPaintEvent *) {
    // From here on the frame view covers the whole widget. While loading, the thumbnail is still
    // painted.
    if (isInitialized()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    const QRectF area(rect());
    if (m_thumbnail.isNull()) {
        painter.fillRect(area, MediaPalette::surfaceContainerHighest(palette()));
        QRectF icon(0, 0, 40, 40);
        icon.moveCenter(area.center());
        LineIcons::paint(painter, LineIcons::Kind::video, icon,
                         palette().color(QPalette::PlaceholderText));
    } else {
        // A 320×180 picture in the 150×120 tile grows by the larger ratio, 120 / 180, to about
        // 213×120; the clip cuts some 32 from each side.
        const auto placed = [&] {
            QSizeF size = m_thumbnail.size();
            size.scale(area.size(),
                       m_single ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(), size);
            target.moveCenter(area.center());
            return target;
        };
        // The single player shows the whole picture; the tile crops it to its box.
        const qreal dpr = devicePixelRatioF();
        const QSizeF shown = m_single ? placed().size() : area.size();
        // At pixel ratio 2 a tile asks for 300×240. Height 0 lets the large player keep the
        // picture's own shape.
        requestThumbnail(QSize(int(std::ceil(shown.width() * dpr)),
                               m_single ? 0 : int(std::ceil(shown.height() * dpr))));
        // Until the image for this size arrives, the one at hand is stretched.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Placed anew, because a cache hit in requestThumbnail() may just have replaced
        // m_thumbnail with one of another shape.
        painter.drawImage(placed(), m_thumbnail);
    }
    paintPlayButton(painter, area, m_locked);
}
