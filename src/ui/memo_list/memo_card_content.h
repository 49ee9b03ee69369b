#pragma once

#include "core/journal/memo.h"
#include "core/link_preview/link_preview_data.h"
#include "ui/media/side_panel_content.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class LinkLabel;
class LinkPreviewService;
class MediaServices;
class MemoCommands;
class PlatformPlugins;
class QVBoxLayout;
class SecurityService;

// What a memo card shows inside its frame: text with links, hashtags and secured
// segments, the quoted memo, event or document details, attachments and link cards,
// and the actions on them. It keeps what the user revealed on this card (decrypted
// segments, unlocked media); that is never stored and goes with clearRevealed().
class MemoCardContent : public QWidget {
    Q_OBJECT

public:
    // Attachments are secured and unsecured through `commands`, and secured content is
    // revealed through `security`; the application owns both.
    MemoCardContent(const Memo &memo, MemoCommands &commands, SecurityService &security,
                    PlatformPlugins &platform, QWidget *parent = nullptr);

    const Memo &memo() const { return m_memo; }
    // A changed memo rebuilds the content; revealed state stays.
    void setMemo(const Memo &memo);
    // Whether the host shows media and documents in its side panel; otherwise they
    // open outside the window.
    void setSidePanelAvailable(bool available);
    // The window's media services: thumbnails, file sizes and downloads. Inline media
    // are rebuilt with them.
    void setMediaServices(MediaServices *media);
    // The application's link previews; without them link cards show their address
    // alone. Link cards are rebuilt with them.
    void setLinkPreviews(LinkPreviewService *previews);
    // False inside the timeline drawer: following a quote does nothing there.
    void setNavigationEnabled(bool enabled) { m_navigationEnabled = enabled; }

    void clearRevealed();
    bool hasRevealed() const { return !m_revealedSegments.isEmpty() || !m_revealedMedia.isEmpty(); }
    bool isSegmentRevealed(int index) const { return m_revealedSegments.contains(index); }
    bool isMediaRevealed(const QString &key) const { return m_revealedMedia.contains(key); }

    // The time label's text: "HH:mm" of the timestamp when it falls on the memo's day,
    // else "yyyy.MM.dd HH:mm" of the creation time.
    static QString timeLabel(const Memo &memo);
    static bool sharesDay(const Memo &memo);

Q_SIGNALS:
    void quoteNavigateRequested(const DateTime &date, const QString &memoId);
    void openMediaRequested(const SidePanelContent &content);
    void hashtagActivated(const QString &tag);
    // After the memo was stored with a changed set of secured media.
    void memoUpdated(const Memo &memo);
    // A tap on the content was one of its own actions (a link, a secured value), not
    // a tap on the list around it.
    void tapHandled();

protected:
    // A new look or language rebuilds the content in it; revealed state stays.
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void buildMemoContent(QVBoxLayout *layout);
    void buildCalendarEventContent(QVBoxLayout *layout);
    void buildMdMemoContent(QVBoxLayout *layout);
    void buildQuotedMemoCard(QVBoxLayout *layout);
    // The quoted memo as it is stored now, found by id or by origin id.
    std::optional<Memo> findQuotedMemo() const;
    std::optional<QString> findQuotedMemoId() const;
    // The absolute path of a stored attachment path, or an empty path when it would lie
    // outside the data directory.
    QString resolved(const QString &path) const;
    QWidget *buildTextWithLinks(const QString &text);
    QWidget *buildPlainTextWithLinks(const QString &text, bool bold = false);
    QWidget *buildSecuredContent(const QString &text);
    QWidget *buildImageGrid();
    QWidget *buildVideoList();
    QWidget *buildAttachmentList(const QString &kind, const QStringList &paths);
    QWidget *buildLinkCardWidget(const QString &url);
    // The picture of a link card: a placeholder while it is fetched, none when nothing
    // came back.
    QWidget *linkImageWidget(const QString &imageUrl, QWidget *card);
    QWidget *timeLabelWidget();
    // The spans of `text` as rich text, their anchors recorded for onAnchor.
    QString linkSpansHtml(const QString &text);

    void onAnchor(const QString &anchor);
    void onAnchorLongPress(const QString &anchor);
    void launchUrl(const QString &text);
    void onSecuredTap(int index);
    void onSecuredMediaTap(const QString &kind, int index);
    void toggleMediaSecurity(const QString &kind, int index);
    void openImageViewer(int index);
    void openAttachment(const QString &kind, int index);
    void openMdViewer();
    void showLinkCardMenu(const QString &url, const QPoint &globalPos);
    void copyText(const QString &text);

    PlatformPlugins &m_platform;

    Memo m_memo;
    MemoCommands &m_commands;
    SecurityService &m_security;
    MediaServices *m_media = nullptr;
    LinkPreviewService *m_linkPreviews = nullptr;
    bool m_sidePanelAvailable = false;
    bool m_navigationEnabled = true;
    QMap<int, QString> m_revealedSegments;
    QSet<QString> m_revealedMedia;
    // The id of the memo the quote line shows; none when it was deleted.
    std::optional<QString> m_shownQuoteId;
    // Values behind the "url:i" and "tag:i" anchors of the current build.
    QStringList m_anchorValues;
    QList<LinkLabel *> m_selectableLabels;
    // One preview request per address for as long as the card lives: absent while it
    // runs, then the preview (minimal when nothing came back).
    QHash<QString, std::optional<LinkPreviewData>> m_previews;
    // Likewise the previews' images by address: absent while fetched, then the bytes
    // (empty when nothing came back).
    QHash<QString, std::optional<QByteArray>> m_linkImages;
    QWidget *m_body = nullptr;
};
