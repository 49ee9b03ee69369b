/*
 * Shows one image of a list and pages through it. Each page change goes through loadCurrent(),
 * which empties the view and asks the shared ImageLoader for the picture. Everything visible sits
 * in m_content, so the flick's offset moves it as one piece while paintEvent() fades the black
 * behind it. The screen does not close itself: the close button, Escape and a finished flick all
 * end in closeRequested, and the owner acts on it.
 */
#include "ui/media/image_viewer_screen.h"

#include "ui/media/download_flow.h"
#include "ui/media/flick_to_dismiss.h"
#include "ui/media/image_loader.h"
#include "ui/media/viewer_chrome.h"
#include "ui/media/zoomable_image_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Decoded this wide, or as wide as the screen's device pixels where that is wider (a 2×
// screen): sharp when zoomed, bounded in memory. Never beyond the picture's own width.
constexpr int kDecodeWidth = 2560;

}  // namespace

// The index is clamped against m_paths, not the moved-from parameter, so m_paths must stay
// declared before m_currentIndex. With three paths 7 becomes 2; with none it is 0 and the path
// looked up is empty.
ImageViewerScreen::ImageViewerScreen(QStringList absolutePaths, int initialIndex,
                                     DownloadService &downloads, QWidget *parent)
    : QWidget(parent),
      m_paths(std::move(absolutePaths)),
      m_currentIndex(std::clamp(initialIndex, 0, int(std::max<qsizetype>(0, m_paths.size() - 1)))),
      m_downloads(downloads),
      m_content(new QWidget(this)),
      m_view(new ZoomableImageView(m_content)),
      m_counter(new QLabel(m_content)) {
    setObjectName(QStringLiteral("imageViewer"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 16);
    auto *top = new QHBoxLayout;
    QToolButton *close = ViewerChrome::closeButton(m_content, Qt::white);
    connect(close, &QToolButton::clicked, this, &ImageViewerScreen::closeRequested);
    top->addWidget(close);
    top->addStretch(1);
    // The index is read when the entry is chosen, so the download is of the page shown at that
    // time.
    top->addWidget(ViewerChrome::downloadMenuButton(m_content, Qt::white, [this] {
        DownloadFlow::start(this, m_downloads, QStringLiteral("img"),
                            m_paths.value(m_currentIndex));
    }));
    column->addLayout(top);
    column->addWidget(m_view, 1);
    m_counter->setObjectName(QStringLiteral("imageCounter"));
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    m_counter->setVisible(m_paths.size() > 1);
    column->addWidget(m_counter);

    // placeContent() and paintEvent() read the flick's offset, so it has to exist before the first
    // resize or paint.
    m_flick = new FlickToDismiss(this, [this] { return m_view->isZoomedIn(); });
    connect(m_flick, &FlickToDismiss::offsetChanged, this, [this] {
        placeContent();
        update();
    });
    connect(m_flick, &FlickToDismiss::dismissed, this, &ImageViewerScreen::closeRequested);
    loadCurrent();
}

QString ImageViewerScreen::counterText() const {
    // isVisibleTo() ignores whether the screen itself is shown yet, so the text is right before
    // show() too.
    return m_counter->isVisibleTo(this) ? m_counter->text() : QString();
}

void ImageViewerScreen::setCurrentIndex(int index) {
    // The arrow keys rely on this check: Left on the first page passes -1 and nothing happens.
    if (index < 0 || index >= m_paths.size() || index == m_currentIndex) {
        return;
    }
    m_currentIndex = index;
    loadCurrent();
}

void ImageViewerScreen::loadCurrent() {
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_currentIndex + 1).arg(m_paths.size()));
    // Clears the previous page, so that it does not stay under the new counter while the decode
    // runs.
    m_view->setImage({}, false);
    const QScreen *shownOn = screen();
    // A screen 1440 wide at ratio 2 has 2880 device pixels, which wins over the 2560 minimum.
    const int screenWidth =
        shownOn ? int(std::ceil(shownOn->size().width() * shownOn->devicePixelRatio())) : 0;
    const ImageLoader::Request request{m_paths.value(m_currentIndex),
                                       QSize(std::max(kDecodeWidth, screenWidth), 0)};
    const int index = m_currentIndex;
    ImageLoader::instance().load(request, this, [this, index](const QImage &image) {
        // A decode may finish after the user has paged on; its image is dropped unless its page is
        // the current one again.
        if (index == m_currentIndex) {
            m_view->setImage(image, image.isNull());
        }
    });
}

void ImageViewerScreen::placeContent() {
    // Only the position follows the flick; the size stays the full window, so the layout does not
    // change during a drag.
    m_content->setGeometry(0, int(m_flick->offset()), width(), height());
}

void ImageViewerScreen::resizeEvent(QResizeEvent *) {
    placeContent();
}

void ImageViewerScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QColor black(Qt::black);
    black.setAlphaF(FlickToDismiss::backgroundOpacity(m_flick->offset()));
    painter.fillRect(rect(), black);
}

void ImageViewerScreen::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            Q_EMIT closeRequested();
            return;
        case Qt::Key_Left:
            setCurrentIndex(m_currentIndex - 1);
            return;
        case Qt::Key_Right:
            setCurrentIndex(m_currentIndex + 1);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}
