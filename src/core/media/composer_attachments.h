#pragma once

#include "core/media/media_service.h"

#include <QString>
#include <QStringList>

// The attachments of the memo being written: four path lists (relative paths), the
// ordered set of secured media keys ("img:0", "vid:2", ...) and the link-card URLs.
// Files are never deleted from here: removing a tile leaves its copy on disk.
class ComposerAttachments {
public:
    static inline const QString kImage = QStringLiteral("img");
    static inline const QString kVideo = QStringLiteral("vid");
    static inline const QString kAudio = QStringLiteral("aud");
    static inline const QString kFile = QStringLiteral("file");

    // One tile of the strip: media in the order images, videos, audio, files.
    struct MediaItem {
        QString kind;
        int index = 0;
        QString path;
    };

    const QStringList &imagePaths() const { return m_images; }
    const QStringList &videoPaths() const { return m_videos; }
    const QStringList &audioPaths() const { return m_audios; }
    const QStringList &filePaths() const { return m_files; }
    const QStringList &securedMedia() const { return m_secured; }
    const QStringList &linkCards() const { return m_linkCards; }
    QList<MediaItem> mediaItems() const;

    bool hasMedia() const;
    // Media or link cards.
    bool isEmpty() const { return !hasMedia() && m_linkCards.isEmpty(); }

    void append(const ImportResult &imported);
    void appendImage(const QString &path);
    void appendLinkCard(const QString &url);
    void removeLinkCard(const QString &url);

    static QString mediaKey(const QString &kind, int index);
    bool isSecured(const QString &kind, int index) const;
    void toggleSecured(const QString &kind, int index);
    // Drops the path and its secured key; later secured keys of the same kind move down
    // by one so they keep naming the same files.
    void removeMedia(const QString &kind, int index);

    // Replaces everything with a stored memo's lists.
    void assign(const QStringList &images, const QStringList &videos, const QStringList &audios,
                const QStringList &files, const QStringList &secured, const QStringList &linkCards);
    void clear();

private:
    QStringList *listOf(const QString &kind);

    QStringList m_images;
    QStringList m_videos;
    QStringList m_audios;
    QStringList m_files;
    QStringList m_secured;  // insertion order, no repeats
    QStringList m_linkCards;
};
