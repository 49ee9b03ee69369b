/*
 * Builds the inside of a memo card from a memo: text with links and masked secrets, attachments,
 * link previews, calendar events or a markdown summary. State is kept in members, and any change
 * that affects the look ends in rebuild(), which throws the body widget away and makes a new one
 * from them. Authentication, storing and fetching finish later and change that state in a callback
 * before they rebuild. Taps reach the card through anchors in the HTML or through press gestures,
 * and are answered with a signal, a viewer window or the system's own opener.
 */
#include "ui/memo_list/memo_card_content.h"

#include "core/security/secured_markers.h"

#include "core/common/when_finished.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/app_localizations.h"
#include "core/link_preview/link_preview_service.h"
#include "core/media/media_service.h"
#include "core/media/media_services.h"
#include "core/platform/clipboard.h"
#include "core/platform/path_error.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher.h"
#include "core/security/security_service.h"
#include "ui/common/elided_label.h"
#include "ui/common/flow_layout.h"
#include "ui/common/line_icon_label.h"
#include "ui/common/line_icons.h"
#include "ui/common/press_gesture.h"
#include "ui/common/transient_notice.h"
#include "ui/markdown/markdown_editor_screen.h"
#include "ui/media/audio_player_widget.h"
#include "ui/media/download_flow.h"
#include "ui/media/file_card_widget.h"
#include "ui/media/inline_video_player.h"
#include "ui/media/locked_placeholder.h"
#include "ui/media/media_viewers.h"
#include "ui/memo_list/image_tile.h"
#include "ui/memo_list/link_card_image.h"
#include "ui/memo_list/link_label.h"
#include "ui/memo_list/link_spans.h"
#include "ui/memo_list/secured_chip.h"

#include <QBuffer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 12;
constexpr int kTextGap = 4;
constexpr int kSectionGap = 8;
constexpr int kTileSpacing = 4;
constexpr int kLinkCardSpacing = 6;
constexpr QSize kPairTile(180, 120);
constexpr QSize kGridTile(120, 120);
constexpr int kSmallIcon = 16;
const QColor kLinkBlue(0x21, 0x96, 0xF3);

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

QLabel *iconLabel(LineIcons::Kind kind, const QColor &color, int size, QWidget *parent) {
    auto *label = new LineIconLabel(kind, size, color, parent);
    label->setFixedSize(size, size);
    return label;
}

// Chips look the same for every card with the same placeholder and colours, so their
// images are made and encoded once per device pixel ratio. The tag gives the logical
// size: the text layout would otherwise take each device pixel for one logical pixel.
QString chipImageTag(const QString &placeholder, const QFont &font, const QColor &background,
                     const QColor &foreground, qreal dpr) {
    // The cache has no lock, so this may run on the GUI thread only. Entries are not removed.
    static QHash<QString, QString> cache;
    const QString key =
        QStringLiteral("%1|%2|%3|%4")
            .arg(placeholder, background.name(QColor::HexArgb), foreground.name(QColor::HexArgb))
            .arg(dpr);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        return *it;
    }
    const QImage image = SecuredChip::render(placeholder, font, background, foreground, dpr);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A chip rendered at 120x40 pixels for ratio 2 is tagged with width 60 and height 20.
    const QSizeF logical = image.deviceIndependentSize();
    const QString tag = QStringLiteral(
                            "<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" "
                            "align=\"middle\">")
                            .arg(QString::fromLatin1(png.toBase64()))
                            .arg(qRound(logical.width()))
                            .arg(qRound(logical.height()));
    cache.insert(key, tag);
    return tag;
}

QColor surfaceContainerHighest(const QPalette &palette) {
    const QColor base = palette.color(QPalette::Base);
    // Shifts the base colour away from itself in the direction that stays visible: a light base is
    // darkened, a dark one lightened.
    return base.lightness() > 128 ? base.darker(112) : base.lighter(160);
}

QColor dimmed(const QPalette &palette) {
    return palette.color(QPalette::PlaceholderText);
}

}  // namespace

// A memo from a peer cannot point the card at files outside the data directory.
QString MemoCardContent::resolved(const QString &path) const {
    // A refused path becomes an empty string, which the users of this method treat as unavailable:
    // an image tile starts out broken, and the open methods return without doing anything.
    try {
        return m_commands.journal().paths().toAbsolute(path);
    } catch (const PathError &) {
        return {};
    }
}

MemoCardContent::MemoCardContent(const Memo &memo, MemoCommands &commands,
                                 SecurityService &security, PlatformPlugins &platform,
                                 QWidget *parent)
    : QWidget(parent),
      m_platform(platform),
      m_memo(memo),
      m_commands(commands),
      m_security(security) {
    // The outer layout holds nothing but the current body, which rebuild() swaps.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void MemoCardContent::setMemo(const Memo &memo) {
    // A card kept across reloads still follows the memo it quotes: once that is
    // deleted, the quote line says so.
    if (memo == m_memo && (!memo.quotedMemoId || findQuotedMemoId() == m_shownQuoteId)) {
        // Leaving early keeps the present widgets, and with them a text selection or a running
        // player that a rebuild would replace.
        return;
    }
    m_memo = memo;
    rebuild();
}

void MemoCardContent::setSidePanelAvailable(bool available) {
    if (available == m_sidePanelAvailable) {
        return;
    }
    m_sidePanelAvailable = available;
    // Audio players offer "open in full" only beside a side panel.
    if (!m_memo.audioPaths.isEmpty()) {
        rebuild();
    }
}

void MemoCardContent::setMediaServices(MediaServices *media) {
    if (media == m_media) {
        return;
    }
    m_media = media;
    // Videos take their thumbnailer and files their size from the services while the widgets are
    // built, so such cards must be built again. Images use the services only when a viewer is
    // opened.
    if (!m_memo.videoPaths.isEmpty() || !m_memo.audioPaths.isEmpty() ||
        !m_memo.filePaths.isEmpty()) {
        rebuild();
    }
}

void MemoCardContent::setLinkPreviews(LinkPreviewService *previews) {
    if (previews == m_linkPreviews) {
        return;
    }
    m_linkPreviews = previews;
    // The cards ask for their previews while they are being built, so a service set later needs
    // another build to start the fetches.
    if (!m_memo.linkCardUrls.isEmpty()) {
        rebuild();
    }
}

void MemoCardContent::clearRevealed() {
    // With nothing revealed there is nothing to mask, and the rebuild is saved.
    if (!hasRevealed()) {
        return;
    }
    // Both sets must be empty before the rebuild, because the builders read them to decide what is
    // masked.
    m_revealedSegments.clear();
    m_revealedMedia.clear();
    rebuild();
}

bool MemoCardContent::sharesDay(const Memo &memo) {
    return memo.date.date() == memo.timestamp.date();
}

// The short form relies on the memo standing under the day it was written. When the two days
// differ, the hour alone would mislead, so the full creation date is shown.
QString MemoCardContent::timeLabel(const Memo &memo) {
    if (sharesDay(memo)) {
        return memo.timestamp.time().toString(QStringLiteral("HH:mm"));
    }
    return memo.createdAt.toQDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

// Colours and translated texts are fixed in the HTML, the chip images and the icons when they are
// built, so they do not follow such a change by themselves. The test of m_body skips events that
// come before the first rebuild.
void MemoCardContent::changeEvent(QEvent *event) {
    // Rebuilt at once, while the change passes through the window: the list lays out
    // its cards once afterwards, keeping its scroll position.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) &&
        m_body) {
        rebuild();
    }
    QWidget::changeEvent(event);
}

// Replaces the whole body instead of updating widgets in place. Pointers to widgets inside the
// body do not survive a call, so what has to last, such as revealed items and fetched previews, is
// kept in members of the card.
void MemoCardContent::rebuild() {
    if (m_body) {
        // Hidden at once, since it remains a child until the event loop deletes it. Deletion is
        // put off because a rebuild may be reached from a signal or gesture of a widget inside
        // this very body.
        m_body->hide();
        layout()->removeWidget(m_body);
        m_body->deleteLater();
    }
    // Anchor numbers are positions in this list and start at 0 again with the new HTML. The label
    // pointers belong to the old body and must be dropped as well.
    m_anchorValues.clear();
    m_selectableLabels.clear();
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    // The event test comes first, so a memo that passes both tests is shown as an event.
    if (m_memo.isEvent()) {
        buildCalendarEventContent(column);
    } else if (m_memo.isMarkdown()) {
        buildMdMemoContent(column);
    } else {
        buildMemoContent(column);
    }
    // Copying selected text is withheld while a secret of this card is in the clear.
    for (LinkLabel *label : std::as_const(m_selectableLabels)) {
        label->setCopyAllowed(m_revealedSegments.isEmpty());
    }
    layout()->addWidget(m_body);
    // Shown now rather than by the layout's queued show: until then the card lays out
    // without its body, and a list scrolled down loses its place.
    m_body->show();
}

QWidget *MemoCardContent::timeLabelWidget() {
    auto *label = new QLabel(timeLabel(m_memo), m_body);
    label->setObjectName(QStringLiteral("timeLabel"));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, dimmed(p));
    label->setPalette(p);
    QFont f = label->font();
    // A 10 point font becomes 8.5 points.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    return label;
}

void MemoCardContent::buildMemoContent(QVBoxLayout *layout) {
    if (m_memo.quotedMemoId) {
        buildQuotedMemoCard(layout);
    }
    layout->addWidget(timeLabelWidget());
    layout->addSpacing(kTextGap);
    const bool hasText = !m_memo.content.isEmpty();
    if (hasText) {
        layout->addWidget(buildTextWithLinks(m_memo.content));
    }
    // Tells whether a block already stands above the next one, so that gaps fall between blocks
    // only. A memo with nothing but a video gets no extra gap under the time; text followed by
    // images gets one of 8.
    bool before = hasText;
    if (!m_memo.imagePaths.isEmpty()) {
        if (before) {
            layout->addSpacing(kSectionGap);
        }
        layout->addWidget(buildImageGrid());
        before = true;
    }
    // The kinds double as prefixes of the media keys, such as "aud:0", so they must match the keys
    // stored in the memo.
    const std::pair<QString, const QStringList *> lists[] = {
        {QStringLiteral("vid"), &m_memo.videoPaths},
        {QStringLiteral("aud"), &m_memo.audioPaths},
        {QStringLiteral("file"), &m_memo.filePaths},
    };
    for (const auto &[kind, paths] : lists) {
        if (paths->isEmpty()) {
            continue;
        }
        if (before) {
            layout->addSpacing(kSectionGap);
        }
        // The video builder reads its paths from the memo itself; the other two kinds share one
        // builder and are given the list.
        layout->addWidget(kind == u"vid" ? buildVideoList() : buildAttachmentList(kind, *paths));
        before = true;
    }
    if (!m_memo.linkCardUrls.isEmpty()) {
        if (hasText || m_memo.hasMedia()) {
            layout->addSpacing(kSectionGap);
        }
        for (const QString &url : std::as_const(m_memo.linkCardUrls)) {
            layout->addWidget(buildLinkCardWidget(url));
            layout->addSpacing(kLinkCardSpacing);
        }
    }
}

std::optional<Memo> MemoCardContent::findQuotedMemo() const {
    if (!m_memo.quotedMemoId) {
        return std::nullopt;
    }
    // The quoted id is first taken as a memo's own id, and only when that finds nothing as an
    // origin id.
    std::optional<Memo> quoted = m_commands.journal().getMemoById(*m_memo.quotedMemoId);
    return quoted ? quoted : m_commands.journal().findMemoByOriginId(*m_memo.quotedMemoId);
}

// Gives the id of the memo that was found, which can differ from the quoted id when the match came
// through the origin id.
std::optional<QString> MemoCardContent::findQuotedMemoId() const {
    const std::optional<Memo> quoted = findQuotedMemo();
    return quoted ? std::optional<QString>(quoted->id) : std::nullopt;
}

void MemoCardContent::buildQuotedMemoCard(QVBoxLayout *layout) {
    const std::optional<Memo> quoted = findQuotedMemo();
    // Remembered so that setMemo() can tell whether the line is out of date. Once the quoted memo
    // is deleted the lookup gives nothing, the two values differ, and the card is rebuilt even
    // though its own memo is unchanged.
    m_shownQuoteId = quoted ? std::optional<QString>(quoted->id) : std::nullopt;
    auto *row = new QWidget(m_body);
    row->setObjectName(QStringLiteral("quotedMemoLine"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 4);
    rowLayout->setSpacing(6);
    const QColor ink = palette().color(QPalette::WindowText);
    if (quoted) {
        rowLayout->addWidget(iconLabel(LineIcons::Kind::reply, ink, kSmallIcon, row), 0,
                             Qt::AlignTop);
        // The text is the preview stored with this memo, not the present content of the quoted
        // one, so later edits there do not show here.
        rowLayout->addWidget(new ElidedLabel(m_memo.quotedMemoPreview.value_or(QString()), 2, row),
                             1);
        if (m_navigationEnabled) {
            // Copied out because the handler runs long after the local quoted is gone.
            const DateTime date = quoted->date;
            const QString id = quoted->id;
            new PressGesture(row, [this, date, id] { Q_EMIT quoteNavigateRequested(date, id); });
        }
    } else {
        QColor faintIcon = ink;
        faintIcon.setAlphaF(0.4f);
        rowLayout->addWidget(iconLabel(LineIcons::Kind::reply, faintIcon, kSmallIcon, row), 0,
                             Qt::AlignTop);
        auto *label = new QLabel(AppLocalizations::current().memoDeletedQuote(), row);
        label->setObjectName(QStringLiteral("deletedQuote"));
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
        QColor faintText = ink;
        faintText.setAlphaF(0.5f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, faintText);
        label->setPalette(p);
        rowLayout->addWidget(label, 1);
    }
    layout->addWidget(row);
    auto *divider = new QFrame(m_body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(dimmed(palette()).name()));
    layout->addWidget(divider);
    layout->addSpacing(6);
}

QWidget *MemoCardContent::buildTextWithLinks(const QString &text) {
    // A single marker sends the whole text to the secured builder, so its plain parts end up in a
    // label that cannot be selected.
    if (SecuredMarkers::pattern().match(text).hasMatch()) {
        return buildSecuredContent(text);
    }
    return buildPlainTextWithLinks(text);
}

// Turns text into HTML and files the target of each link in m_anchorValues. The anchor carries
// only the kind and the position there, so the second link of a card, if a hashtag, gets "tag:1".
// Several calls for one body go on counting, which keeps anchors unique across its labels. Plain
// runs and link texts are escaped, since memo text may contain markup of its own.
QString MemoCardContent::linkSpansHtml(const QString &text) {
    QString html;
    for (const LinkSpans::Span &span : LinkSpans::build(text)) {
        if (span.type == LinkSpans::Type::plain) {
            html += escaped(span.text);
            continue;
        }
        const bool url = span.type == LinkSpans::Type::url;
        const QString anchor = (url ? QStringLiteral("url:") : QStringLiteral("tag:")) +
                               QString::number(m_anchorValues.size());
        m_anchorValues.append(span.text);
        // The four values go in with one arg() call, so a "%2" inside the memo text is not
        // mistaken for a placeholder.
        html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:%3;\">%4</a>")
                    .arg(anchor, kLinkBlue.name(),
                         url ? QStringLiteral("underline") : QStringLiteral("none"),
                         escaped(span.text));
    }
    return html;
}

QWidget *MemoCardContent::buildPlainTextWithLinks(const QString &text, bool bold) {
    auto *label = new LinkLabel(m_platform.clipboard(), m_body);
    label->setObjectName(QStringLiteral("memoText"));
    label->setSelectable(true);
    // The pre-wrap style keeps line breaks and runs of spaces, which HTML would otherwise fold
    // into one space.
    label->setText(
        QStringLiteral("<div style=\"white-space:pre-wrap;\">%1</div>").arg(linkSpansHtml(text)));
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    connect(label, &LinkLabel::anchorTapped, this, &MemoCardContent::onAnchor);
    // rebuild() goes through this list once the body is complete and decides there whether Copy is
    // offered.
    m_selectableLabels.append(label);
    return label;
}

// Walks the markers from left to right. The text between two markers gets its links as usual, and
// each marker becomes either the revealed text or a chip image, both wrapped in an anchor that
// carries the segment's index.
QWidget *MemoCardContent::buildSecuredContent(const QString &text) {
    const QColor chipBackground = surfaceContainerHighest(palette());
    const QColor ink = palette().color(QPalette::WindowText);
    QString html;
    qsizetype position = 0;
    for (auto it = SecuredMarkers::pattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Links are looked for in each piece separately, so an address cannot run across a marker.
        html += linkSpansHtml(text.mid(position, m.capturedStart() - position));
        position = m.capturedEnd();
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        // A number that does not parse becomes -1. No revealed segment has that key, so the marker
        // is drawn as a chip, and the range check in onSecuredTap() turns the tap down.
        const int safeIndex = ok ? index : -1;
        if (m_revealedSegments.contains(safeIndex)) {
            // The index is filled in first and the secret last, so percent signs in the secret are
            // not read as placeholders. It is escaped because it is free text going into HTML.
            html += QStringLiteral(
                        "<a href=\"revealed:%1\" style=\"color:%2; text-decoration:none;\">%3</a>")
                        .arg(safeIndex)
                        .arg(ink.name(), escaped(m_revealedSegments.value(safeIndex)));
        } else {
            const QString placeholder =
                SecuredChip::placeholder(m_memo.encryptedSegments, safeIndex);
            html += QStringLiteral("<a href=\"secured:%1\">%2</a>")
                        .arg(safeIndex)
                        .arg(chipImageTag(placeholder, font(), chipBackground, ink,
                                          devicePixelRatioF()));
        }
    }
    html += linkSpansHtml(text.mid(position));
    // The label is neither selectable nor listed in m_selectableLabels; a long press on a revealed
    // part is the way to copy from it.
    auto *label = new LinkLabel(m_platform.clipboard(), m_body);
    label->setObjectName(QStringLiteral("securedText"));
    label->setText(QStringLiteral("<div style=\"white-space:pre-wrap;\">%1</div>").arg(html));
    connect(label, &LinkLabel::anchorTapped, this, &MemoCardContent::onAnchor);
    label->setLongPressHandler([this](const QString &anchor) { onAnchorLongPress(anchor); });
    return label;
}

void MemoCardContent::onAnchor(const QString &anchor) {
    // Sent ahead of the action and for each kind of anchor, even a revealed one, which has no
    // action on a tap.
    Q_EMIT tapHandled();
    // "url:3" is cut into the kind "url" and the index 3. A position outside the list yields an
    // empty string, which launchUrl() ignores.
    const int colon = int(anchor.indexOf(QLatin1Char(':')));
    const QString kind = anchor.left(colon);
    const int index = anchor.mid(colon + 1).toInt();
    if (kind == u"url") {
        launchUrl(m_anchorValues.value(index));
    } else if (kind == u"tag") {
        Q_EMIT hashtagActivated(m_anchorValues.value(index));
    } else if (kind == u"secured") {
        onSecuredTap(index);
    }
}

void MemoCardContent::onAnchorLongPress(const QString &anchor) {
    if (anchor.startsWith(u"revealed:")) {
        // "revealed:" has nine characters, so the rest is the index. Holding a chip that is still
        // masked does nothing.
        copyText(m_revealedSegments.value(anchor.mid(9).toInt()));
    }
}

void MemoCardContent::copyText(const QString &text) {
    m_platform.clipboard().setText(text);
    TransientNotice::show(this, AppLocalizations::current().memoCopied());
}

void MemoCardContent::launchUrl(const QString &text) {
    // Only well-formed http and https addresses go on to the launcher. Memo and preview texts come
    // from outside the card, and any other scheme is dropped without a message.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        return;
    }
    m_platform.urlLauncher().openUrl(url);
}

// Asks for authentication, then decrypts one segment and rebuilds. A refusal, an error or an index
// out of range ends it quietly with the chip still masked.
void MemoCardContent::onSecuredTap(int index) {
    QPointer<MemoCardContent> self(this);
    whenFinished(
        m_security.authenticate(QPointer<QObject>(this)), this, [self, index](QFuture<bool> f) {
            bool ok = false;
            try {
                // result() throws again whatever the authentication threw, and that counts as a
                // refusal.
                ok = f.result();
            } catch (...) {
                return;
            }
            // The range is checked here and not at the tap, because setMemo() may have put in a
            // memo with fewer segments while the user was authenticating.
            if (!ok || !self || index < 0 || index >= self->m_memo.encryptedSegments.size()) {
                return;
            }
            try {
                // The clear text stays in this map until clearRevealed(), so later rebuilds show
                // it without asking again. Copying from selectable labels is withheld for as long
                // as the map has entries.
                self->m_revealedSegments.insert(
                    index, self->m_security.decryptText(self->m_memo.encryptedSegments.at(index)));
            } catch (...) {
                // A segment that does not open stays masked, without a message.
                return;
            }
            self->rebuild();
        });
}

void MemoCardContent::onSecuredMediaTap(const QString &kind, int index) {
    Q_EMIT tapHandled();
    // The same form as in the builders, for example "img:2"; a different spelling would leave the
    // item locked after authentication.
    const QString key = kind + QLatin1Char(':') + QString::number(index);
    whenFinished(m_security.authenticate(QPointer<QObject>(this)), this,
                 [this, key](QFuture<bool> f) {
                     try {
                         if (!f.result()) {
                             return;
                         }
                     } catch (...) {
                         return;
                     }
                     // Reveals the item for this card only; the memo still lists it as secured.
                     m_revealedMedia.insert(key);
                     rebuild();
                 });
}

// Flips the stored mark of one attachment. Revealing through onSecuredMediaTap() changes the view
// alone, while this writes the memo through the commands and reports the result with memoUpdated.
void MemoCardContent::toggleMediaSecurity(const QString &kind, int index) {
    const QString key = kind + QLatin1Char(':') + QString::number(index);
    const bool secured = m_memo.securedMediaIndices.contains(key);
    // Kept apart because it runs either at once or after authentication. It holds the key and the
    // old state by value, so the direction is settled when the user presses, not when the answer
    // comes.
    auto apply = [this, key, secured] {
        if (secured) {
            // Forgotten along with the mark; otherwise an item secured again later would appear
            // open straight away.
            m_revealedMedia.remove(key);
        }
        // Kept for the log message, as m_memo may hold another memo by the time the store answers.
        const QString id = m_memo.id;
        whenFinished(m_commands.setMediaSecured(m_memo, key, !secured), this,
                     [this, id](QFuture<Memo> f) {
                         try {
                             // The memo changes only when storing succeeded. On an error the card
                             // keeps its old memo and widgets, and the failure is logged.
                             m_memo = f.result();
                         } catch (const std::exception &e) {
                             qWarning("[MemoCard] storing the secured media of %s failed: %s",
                                      qPrintable(id), e.what());
                             return;
                         }
                         rebuild();
                         // Sent after the rebuild, so listeners find the card already in its new
                         // state.
                         Q_EMIT memoUpdated(m_memo);
                     });
    };
    // Securing an item needs no question while the security service is unlocked. Taking the mark
    // off asks each time, since it opens the item for good.
    if (!secured && m_security.isUnlocked()) {
        apply();
        return;
    }
    whenFinished(m_security.authenticate(QPointer<QObject>(this)), this, [apply](QFuture<bool> f) {
        try {
            if (f.result()) {
                apply();
            }
        } catch (...) {
        }
    });
}

namespace {

// One attachment fills the width; several flow as tiles.
QLayout *tileLayout(QWidget *grid, qsizetype count) {
    if (count != 1) {
        return new FlowLayout(grid, kTileSpacing);
    }
    auto *single = new QVBoxLayout(grid);
    single->setContentsMargins(0, 0, 0, 0);
    return single;
}

}  // namespace

QWidget *MemoCardContent::buildImageGrid() {
    auto *grid = new QWidget(m_body);
    grid->setObjectName(QStringLiteral("imageGrid"));
    const qsizetype count = m_memo.imagePaths.size();
    QLayout *layout = tileLayout(grid, count);
    // The position in the list is the item's identity: it forms the media key and the viewer's
    // start index, so the tiles must follow the order of the paths.
    for (int i = 0; i < count; ++i) {
        const bool locked = m_memo.isMediaSecured(QStringLiteral("img"), i) &&
                            !m_revealedMedia.contains(QStringLiteral("img:%1").arg(i));
        // An empty size puts the tile into its full-width mode. Two images get 180x120 each, three
        // or more 120x120.
        const QSize size = count == 1 ? QSize() : (count == 2 ? kPairTile : kGridTile);
        auto *tile = new ImageTile(resolved(m_memo.imagePaths.at(i)), size, locked, grid);
        // The lock state is copied into the handler. It cannot go stale, since revealing or
        // securing an item rebuilds the tiles.
        auto tap = [this, i, locked] {
            if (locked) {
                onSecuredMediaTap(QStringLiteral("img"), i);
            } else {
                openImageViewer(i);
            }
        };
        new PressGesture(tile, tap, [this, i] { toggleMediaSecurity(QStringLiteral("img"), i); });
        layout->addWidget(tile);
    }
    return grid;
}

void MemoCardContent::openImageViewer(int index) {
    QStringList absolute;
    // Paths that do not resolve stay in the list as empty strings. Leaving them out would shift
    // the later ones, and index would open the wrong image.
    for (const QString &path : std::as_const(m_memo.imagePaths)) {
        absolute.append(resolved(path));
    }
    SidePanelContent content;
    content.type = SidePanelType::image;
    content.imagePaths = absolute;
    content.initialIndex = index;
    // The side panel comes first. Without it a full window is opened, which needs the media
    // services; with neither, the tap has no effect.
    if (m_sidePanelAvailable) {
        Q_EMIT openMediaRequested(content);
    } else if (m_media) {
        MediaViewers::showFullWindow(this, content, *m_media);
    }
}

QWidget *MemoCardContent::buildVideoList() {
    auto *grid = new QWidget(m_body);
    grid->setObjectName(QStringLiteral("vidList"));
    const qsizetype count = m_memo.videoPaths.size();
    QLayout *layout = tileLayout(grid, count);
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("vid:%1").arg(i);
        // Locked means marked in the memo and not revealed on this card; both sets use the same
        // key.
        const bool locked =
            m_memo.securedMediaIndices.contains(key) && !m_revealedMedia.contains(key);
        // Before the services are set the player gets no thumbnailer; setMediaServices() rebuilds
        // the card once they arrive.
        auto *player = new InlineVideoPlayer(resolved(m_memo.videoPaths.at(i)), count == 1, locked,
                                             m_media ? &m_media->thumbnailer() : nullptr, grid);
        auto tap = [this, player, i, locked] {
            if (locked) {
                onSecuredMediaTap(QStringLiteral("vid"), i);
            } else {
                player->togglePlayPause();
            }
        };
        new PressGesture(player, tap, [this, i] { toggleMediaSecurity(QStringLiteral("vid"), i); });
        connect(player, &InlineVideoPlayer::fullscreenRequested, this,
                [this, i] { openAttachment(QStringLiteral("vid"), i); });
        layout->addWidget(player);
    }
    return grid;
}

QWidget *MemoCardContent::buildAttachmentList(const QString &kind, const QStringList &paths) {
    auto *list = new QWidget(m_body);
    // Gives the names "audList" and "fileList".
    list->setObjectName(kind + QStringLiteral("List"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTileSpacing);
    const bool audio = kind == u"aud";
    for (int i = 0; i < paths.size(); ++i) {
        const QString key = kind + QLatin1Char(':') + QString::number(i);
        const bool locked =
            m_memo.securedMediaIndices.contains(key) && !m_revealedMedia.contains(key);
        auto longPress = [this, kind, i] { toggleMediaSecurity(kind, i); };
        const QString absolute = resolved(paths.at(i));
        // While an item is locked, only a placeholder is made: neither the player nor the file
        // card exists, so the file's name and size do not show either.
        if (locked) {
            auto *placeholder = new LockedPlaceholder(audio ? 24 : 8, list);
            new PressGesture(
                placeholder, [this, kind, i] { onSecuredMediaTap(kind, i); }, longPress);
            column->addWidget(placeholder);
        } else if (audio) {
            auto *player = new AudioPlayerWidget(absolute, m_sidePanelAvailable, list);
            connect(player, &AudioPlayerWidget::openInFullRequested, this,
                    [this, i] { openAttachment(QStringLiteral("aud"), i); });
            connect(player, &AudioPlayerWidget::downloadRequested, this, [this, absolute] {
                // Tested at the click, because the services may be unset or replaced after the
                // player was built.
                if (m_media) {
                    DownloadFlow::start(this, m_media->downloads(), QStringLiteral("aud"),
                                        absolute);
                }
            });
            // No tap action is given here; the gesture adds only the long press that toggles the
            // mark.
            new PressGesture(player, {}, longPress);
            column->addWidget(player);
        } else {
            // The card is given the path as stored in the memo, while the size is read through the
            // resolved one. Without media services the size is unknown.
            auto *card = new FileCardWidget(
                paths.at(i), m_media ? m_media->fileSize(absolute) : std::nullopt, list);
            new PressGesture(
                card, [this, i] { openAttachment(QStringLiteral("file"), i); }, longPress);
            column->addWidget(card);
        }
    }
    return list;
}

// Tries the possible places in turn: the side panel, a full window, and last the system's program
// for the file. Each step that succeeds returns, so the attachment is opened once.
void MemoCardContent::openAttachment(const QString &kind, int index) {
    const QStringList &paths = kind == u"vid"   ? m_memo.videoPaths
                               : kind == u"aud" ? m_memo.audioPaths
                                                : m_memo.filePaths;
    const QString absolute = resolved(paths.value(index));
    if (absolute.isEmpty()) {
        return;
    }
    // Stays empty for files other than PDF and text, which go directly to the system's program.
    std::optional<SidePanelType> type;
    if (kind == u"vid") {
        type = SidePanelType::video;
    } else if (kind == u"aud") {
        type = SidePanelType::audio;
    } else {
        const QString extension = MediaService::getFileExtension(absolute);
        if (extension == u".pdf") {
            type = SidePanelType::pdf;
        } else if (MediaService::isTextFile(extension)) {
            type = SidePanelType::text;
        }
    }
    if (type) {
        SidePanelContent content;
        content.type = *type;
        content.path = absolute;
        if (m_sidePanelAvailable) {
            Q_EMIT openMediaRequested(content);
            return;
        }
        // A viewer that reports false lets the call fall through to the system's program, so the
        // tap still has a result.
        if (m_media && MediaViewers::showFullWindow(this, content, *m_media)) {
            return;
        }
    }
    if (!m_platform.urlLauncher().openFile(absolute)) {
        TransientNotice::show(this, AppLocalizations::current().mediaCannotOpenFile(absolute));
    }
}

// Builds the card from what is known now and fetches the rest once. The preview map has three
// states for an address: no entry means not asked, an empty entry means on its way, and a value
// means finished. The callback fills the entry and rebuilds, and the next pass through here draws
// the full card.
QWidget *MemoCardContent::buildLinkCardWidget(const QString &url) {
    if (m_linkPreviews && !m_previews.contains(url)) {
        // Entered before the fetch starts, so that a rebuild for some other reason does not fetch
        // the same address again.
        m_previews.insert(url, std::nullopt);
        whenFinished(
            m_linkPreviews->fetchPreview(url), this, [this, url](QFuture<LinkPreviewData> f) {
                if (f.isCanceled()) {
                    return;  // the application is closing
                }
                try {
                    m_previews.insert(url, f.result());
                } catch (const std::exception &e) {
                    qWarning("[MemoCard] reading the preview of a link failed: %s", e.what());
                    // A failure is stored as a bare preview too. That ends the spinner and keeps
                    // each rebuild from trying again.
                    m_previews.insert(url, LinkPreviewData::minimal(url, QString()));
                }
                rebuild();
            });
    }
    // Empty while the fetch runs, and also when there is no preview service.
    const std::optional<LinkPreviewData> preview = m_previews.value(url);
    const QUrl parsed(url, QUrl::StrictMode);
    // An address without a usable host is shown whole.
    const QString host = parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : url;
    const QColor ink = palette().color(QPalette::WindowText);

    auto *card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("linkCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *frame = new QVBoxLayout(card);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    if (preview && preview->imageUrl && !preview->imageUrl->isEmpty()) {
        // A null result means that the picture could not be had, and the card then starts with its
        // text.
        if (QWidget *image = linkImageWidget(*preview->imageUrl, card)) {
            frame->addWidget(image);
        }
    }
    auto *column = new QVBoxLayout;
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    frame->addLayout(column);
    if (preview && preview->title && !preview->title->isEmpty()) {
        auto *title = new ElidedLabel(*preview->title, 1, card);
        title->setObjectName(QStringLiteral("linkTitle"));
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        column->addWidget(title);
    }
    if (preview && preview->description && !preview->description->isEmpty()) {
        auto *description = new ElidedLabel(*preview->description, 1, card);
        description->setObjectName(QStringLiteral("linkDescription"));
        column->addWidget(description);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(iconLabel(LineIcons::Kind::link, ink, kSmallIcon, card));
    // The preview's domain comes first, then the host from the address, then the address itself.
    const QString domain = preview && !preview->domain.isEmpty() ? preview->domain : host;
    auto *domainLabel = new ElidedLabel(domain, 1, card);
    domainLabel->setObjectName(QStringLiteral("linkDomain"));
    QFont f = domainLabel->font();
    f.setPointSizeF(12);
    domainLabel->setFont(f);
    row->addWidget(domainLabel, 1);
    // Without a service nothing is on its way, so a spinner would never end.
    if (!preview && m_linkPreviews) {
        auto *spinner = new QProgressBar(card);
        // An empty range makes the bar a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(24, 4);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    // A tap opens the address. A long press has no pointer position to offer, so its menu appears
    // at the middle of the card, while a right click opens the same menu at the pointer.
    new PressGesture(
        card, [this, url] { launchUrl(url); },
        [this, url, card] { showLinkCardMenu(url, card->mapToGlobal(card->rect().center())); });
    card->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(card, &QWidget::customContextMenuRequested, this, [this, url, card](const QPoint &pos) {
        showLinkCardMenu(url, card->mapToGlobal(pos));
    });
    return card;
}

// Works like the preview fetch, with one more outcome: finished but empty bytes stand for a
// picture that failed, and no widget is made. While the fetch runs, the image widget is made with
// empty bytes and holds the room with its placeholder.
QWidget *MemoCardContent::linkImageWidget(const QString &imageUrl, QWidget *card) {
    if (m_linkPreviews && !m_linkImages.contains(imageUrl)) {
        // Marks the picture as requested, so that it is fetched once however often the card is
        // rebuilt.
        m_linkImages.insert(imageUrl, std::nullopt);
        whenFinished(m_linkPreviews->fetchImage(imageUrl), this,
                     [this, imageUrl](QFuture<QByteArray> f) {
                         if (f.isCanceled()) {
                             return;  // the application is closing
                         }
                         m_linkImages.insert(imageUrl, f.result());
                         rebuild();
                     });
    }
    const std::optional<QByteArray> encoded = m_linkImages.value(imageUrl);
    if (encoded && encoded->isEmpty()) {
        return nullptr;
    }
    return new LinkCardImage(imageUrl, encoded.value_or(QByteArray()), card);
}

void MemoCardContent::showLinkCardMenu(const QString &url, const QPoint &globalPos) {
    // Parented to this widget and not to the link card, so a rebuild does not destroy a menu that
    // is open. The address is copied into the handler for the same reason.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(AppLocalizations::current().linkCopyUrl());
    connect(copy, &QAction::triggered, this, [this, url] { copyText(url); });
    menu->popup(globalPos);
}

void MemoCardContent::buildCalendarEventContent(QVBoxLayout *layout) {
    const QColor ink = palette().color(QPalette::WindowText);
    const QTime start = m_memo.timestamp.time();
    // All day means that both start and end stand at 00:00; the dates are not compared, so an
    // event over several days counts as well. A start at midnight without an end is shown as
    // "00:00".
    const bool allDay = start.hour() == 0 && start.minute() == 0 && m_memo.eventEndTime &&
                        m_memo.eventEndTime->time().hour() == 0 &&
                        m_memo.eventEndTime->time().minute() == 0;
    QString timeText;
    if (allDay) {
        timeText = AppLocalizations::current().eventAllDay();
    } else {
        timeText = start.toString(QStringLiteral("HH:mm"));
        if (m_memo.eventEndTime) {
            // An event from half past nine to a quarter past ten reads "09:30 - 10:15".
            timeText += QStringLiteral(" - ") +
                        m_memo.eventEndTime->time().toString(QStringLiteral("HH:mm"));
        }
    }
    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addWidget(iconLabel(LineIcons::Kind::event, ink, kSmallIcon, m_body));
    auto *time = new QLabel(timeText, m_body);
    time->setObjectName(QStringLiteral("eventTime"));
    timeRow->addWidget(time, 1);
    layout->addLayout(timeRow);
    if (m_memo.eventLocation && !m_memo.eventLocation->isEmpty()) {
        auto *locationRow = new QHBoxLayout;
        locationRow->setSpacing(6);
        locationRow->addWidget(iconLabel(LineIcons::Kind::location, ink, kSmallIcon, m_body));
        locationRow->addWidget(new ElidedLabel(*m_memo.eventLocation, 1, m_body), 1);
        layout->addSpacing(kTextGap);
        layout->addLayout(locationRow);
    }
    if (m_memo.content.isEmpty()) {
        return;
    }
    // The first line is the title and the rest the description. The content is not empty here, but
    // the first line still may be.
    const QStringList lines = m_memo.content.split(QLatin1Char('\n'));
    layout->addSpacing(kTextGap);
    QWidget *title = buildPlainTextWithLinks(lines.first(), true);
    // Replaces the name "memoText" that the text builder has set.
    title->setObjectName(QStringLiteral("eventTitle"));
    layout->addWidget(title);
    if (lines.size() >= 2) {
        // Joined with the same line breaks it was split at, so the description keeps its lines and
        // may contain secured markers.
        const QString description = lines.mid(1).join(QLatin1Char('\n'));
        if (!description.isEmpty()) {
            layout->addSpacing(kTextGap);
            layout->addWidget(buildTextWithLinks(description));
        }
    }
}

void MemoCardContent::buildMdMemoContent(QVBoxLayout *layout) {
    // Splitting an empty text still gives one empty line, so first() is valid and the untitled
    // name is used.
    const QStringList lines = m_memo.content.split(QLatin1Char('\n'));
    QString title = lines.first().trimmed();
    if (title.isEmpty()) {
        title = AppLocalizations::current().markdownUntitled();
    }
    // Lines are joined with spaces so that the excerpt flows on and fills its two lines instead of
    // breaking where the source does. Markdown signs are left as they are.
    const QString excerpt =
        lines.size() >= 2 ? lines.mid(1).join(QLatin1Char(' ')).trimmed() : QString();
    layout->addWidget(timeLabelWidget());
    layout->addSpacing(kTextGap);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(iconLabel(LineIcons::Kind::article, palette().color(QPalette::WindowText),
                                  kSmallIcon, m_body));
    auto *titleLabel = new ElidedLabel(title, 1, m_body);
    titleLabel->setObjectName(QStringLiteral("documentTitle"));
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);
    if (!excerpt.isEmpty()) {
        layout->addSpacing(kTextGap);
        auto *excerptLabel = new ElidedLabel(excerpt, 2, m_body);
        excerptLabel->setObjectName(QStringLiteral("documentExcerpt"));
        layout->addWidget(excerptLabel);
    }
    // The gesture covers the whole body, so a tap anywhere on the card opens the document. It goes
    // away with the body and is made anew at each rebuild.
    new PressGesture(m_body, [this] { openMdViewer(); });
}

void MemoCardContent::openMdViewer() {
    // Needs mdFilePath to be set; the method is reached from the gesture of a markdown body only.
    const QString absolute = resolved(*m_memo.mdFilePath);
    if (absolute.isEmpty()) {
        return;
    }
    if (m_sidePanelAvailable) {
        SidePanelContent content;
        content.type = SidePanelType::markdown;
        content.path = absolute;
        // The panel gets its own copy of the memo along with the path, as does the full window
        // below.
        content.memo = m_memo;
        Q_EMIT openMediaRequested(content);
        return;
    }
    MarkdownEditorScreen::pushFullWindow(this, m_commands, m_platform, {absolute, m_memo, {}, {}});
}
