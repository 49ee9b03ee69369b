/*
 * Chooses and opens the viewer for an attachment. contentFor() turns a path into a typed
 * description, create() builds the matching widget from it, and showFullWindow() lays that widget
 * over the anchor's window. The viewers only ask to be closed; what happens then is up to the
 * `close` function given to create(), which in the full-window case deletes the viewer.
 */
#include "ui/media/media_viewers.h"

#include "core/media/media_service.h"
#include "core/media/media_services.h"
#include "ui/media/audio_player_screen.h"
#include "ui/media/image_viewer_screen.h"
#include "ui/media/pdf_viewer_screen.h"
#include "ui/media/text_viewer_screen.h"
#include "ui/media/video_player_screen.h"

#include <QEvent>
#include <QFileInfo>
#include <QPointer>

namespace {

// Keeps a full-window viewer the size of its window.
class FollowWindowSize : public QObject {
public:
    // Being a child of the viewer, the filter is deleted with it, and Qt then drops it from the
    // window.
    FollowWindowSize(QWidget *viewer, QWidget *window) : QObject(viewer), m_viewer(viewer) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize && m_viewer) {
            m_viewer->setGeometry(static_cast<QWidget *>(watched)->rect());
        }
        // The event is only observed; returning true would keep the window from handling its own
        // resize.
        return false;
    }

private:
    QPointer<QWidget> m_viewer;
};

// A template because each viewer class declares its own closeRequested signal. The viewer is also
// the connection's context, so the link ends with it.
template <typename Viewer>
Viewer *connected(Viewer *viewer, std::function<void()> close) {
    QObject::connect(viewer, &Viewer::closeRequested, viewer, std::move(close));
    return viewer;
}

}  // namespace

namespace MediaViewers {

std::optional<SidePanelContent> contentFor(const QString &absolutePath) {
    SidePanelContent content;
    content.path = absolutePath;
    const QString extension = MediaService::getFileExtension(absolutePath);
    // The kind is decided first; only plain files are told apart by extension. A file that is
    // neither PDF nor text gives nullopt, meaning that no viewer fits.
    switch (MediaService::kindOf(QFileInfo(absolutePath).fileName())) {
        case MediaService::AttachmentKind::image:
            content.type = SidePanelType::image;
            content.imagePaths = {absolutePath};
            return content;
        case MediaService::AttachmentKind::video:
            content.type = SidePanelType::video;
            return content;
        case MediaService::AttachmentKind::audio:
            content.type = SidePanelType::audio;
            return content;
        case MediaService::AttachmentKind::file:
            break;
    }
    if (extension == u".pdf") {
        content.type = SidePanelType::pdf;
        return content;
    }
    if (MediaService::isTextFile(extension)) {
        content.type = SidePanelType::text;
        return content;
    }
    return std::nullopt;
}

QWidget *create(const SidePanelContent &content, MediaServices &media, QWidget *parent,
                std::function<void()> close) {
    switch (content.type) {
        case SidePanelType::image:
            return connected(new ImageViewerScreen(content.imagePaths, content.initialIndex,
                                                   media.downloads(), parent),
                             std::move(close));
        case SidePanelType::video:
            return connected(new VideoPlayerScreen(content.path, media.downloads(), parent),
                             std::move(close));
        case SidePanelType::audio:
            return connected(new AudioPlayerScreen(content.path, media.downloads(), parent),
                             std::move(close));
        case SidePanelType::pdf:
            return connected(new PdfViewerScreen(content.path, media.downloads(), parent),
                             std::move(close));
        case SidePanelType::text:
            return connected(new TextViewerScreen(content.path, media.textReader(), parent),
                             std::move(close));
        // No widget is built for this type, so callers must expect a null result.
        case SidePanelType::markdown:
            break;
    }
    return nullptr;
}

QWidget *showFullWindow(QWidget *anchor, const SidePanelContent &content, MediaServices &media) {
    QWidget *window = anchor->window();
    // The close function is needed before the viewer exists, so it holds a shared slot that is
    // filled after create(). The QPointer inside turns null if the window deletes the viewer
    // first. Deletion is deferred because close runs inside the viewer's own signal.
    auto holder = std::make_shared<QPointer<QWidget>>();
    QWidget *viewer = create(content, media, window, [holder] {
        if (*holder) {
            (*holder)->deleteLater();
        }
    });
    if (!viewer) {
        return nullptr;
    }
    *holder = viewer;
    new FollowWindowSize(viewer, window);
    // The filter reacts only to later resizes, so the first size is set here.
    viewer->setGeometry(window->rect());
    viewer->raise();
    viewer->show();
    // Without focus the viewer would not get key presses such as Escape.
    viewer->setFocus();
    return viewer;
}

}  // namespace MediaViewers
