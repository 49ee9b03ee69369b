/*
 * Holds attachments as one path list per kind, and marks a secured one by a key made of its kind
 * and its position in that list. Paths are therefore added at the end, which leaves existing keys
 * valid, while removal has to renumber the later keys.
 */
#include "core/media/composer_attachments.h"

// The index is the position within the item's own kind, not within the strip: two images and one
// video give img 0, img 1, vid 0. It can be passed straight to isSecured, toggleSecured and
// removeMedia.
QList<ComposerAttachments::MediaItem> ComposerAttachments::mediaItems() const {
    QList<MediaItem> items;
    const auto add = [&items](const QString &kind, const QStringList &paths) {
        for (int i = 0; i < paths.size(); ++i) {
            items.append({kind, i, paths[i]});
        }
    };
    add(kImage, m_images);
    add(kVideo, m_videos);
    add(kAudio, m_audios);
    add(kFile, m_files);
    return items;
}

bool ComposerAttachments::hasMedia() const {
    return !m_images.isEmpty() || !m_videos.isEmpty() || !m_audios.isEmpty() || !m_files.isEmpty();
}

void ComposerAttachments::append(const ImportResult &imported) {
    m_images += imported.images;
    m_videos += imported.videos;
    m_audios += imported.audios;
    m_files += imported.files;
}

void ComposerAttachments::appendImage(const QString &path) {
    m_images.append(path);
}

// URLs are compared as exact strings, and a repeat keeps the card's first position.
void ComposerAttachments::appendLinkCard(const QString &url) {
    if (!m_linkCards.contains(url)) {
        m_linkCards.append(url);
    }
}

void ComposerAttachments::removeLinkCard(const QString &url) {
    m_linkCards.removeAll(url);
}

QString ComposerAttachments::mediaKey(const QString &kind, int index) {
    return kind + QLatin1Char(':') + QString::number(index);
}

bool ComposerAttachments::isSecured(const QString &kind, int index) const {
    return m_secured.contains(mediaKey(kind, index));
}

void ComposerAttachments::toggleSecured(const QString &kind, int index) {
    const QString key = mediaKey(kind, index);
    if (!m_secured.removeOne(key)) {
        m_secured.append(key);
    }
}

void ComposerAttachments::removeMedia(const QString &kind, int index) {
    QStringList *list = listOf(kind);
    if (list == nullptr || index < 0 || index >= list->size()) {
        return;
    }
    list->removeAt(index);
    // Goes before the renumbering, or the key moved down from index + 1 would equal this one and
    // be lost with it.
    m_secured.removeAll(mediaKey(kind, index));
    const QString prefix = kind + QLatin1Char(':');
    for (QString &key : m_secured) {
        if (!key.startsWith(prefix)) {
            continue;
        }
        bool ok = false;
        const int n = key.mid(prefix.size()).toInt(&ok);
        // With img:0, img:2 and img:3 secured, removing image 2 leaves img:0 and img:2.
        if (ok && n > index) {
            key = mediaKey(kind, n - 1);
        }
    }
}

void ComposerAttachments::assign(const QStringList &images, const QStringList &videos,
                                 const QStringList &audios, const QStringList &files,
                                 const QStringList &secured, const QStringList &linkCards) {
    m_images = images;
    m_videos = videos;
    m_audios = audios;
    m_files = files;
    m_secured = secured;
    m_linkCards = linkCards;
}

void ComposerAttachments::clear() {
    assign({}, {}, {}, {}, {}, {});
}

// Gives the member list itself, so that removeMedia edits it in place, or null for an unknown
// kind.
QStringList *ComposerAttachments::listOf(const QString &kind) {
    if (kind == kImage)
        return &m_images;
    if (kind == kVideo)
        return &m_videos;
    if (kind == kAudio)
        return &m_audios;
    if (kind == kFile)
        return &m_files;
    return nullptr;
}
