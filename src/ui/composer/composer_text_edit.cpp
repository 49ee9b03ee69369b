/*
 * Turns what the user does in the text field into signals and keeps the field as tall as its text.
 * Key presses, clicks, focus changes and offered MIME data pass through overridden handlers, which
 * either emit a signal or hand the event to QPlainTextEdit. Height follows a separate path: each
 * size change reported by the document layout runs fitToText, which sets the scroll bar policy and
 * a fixed height from the line count. Images and files never enter the document; they leave as
 * signals, and only text is inserted.
 */
#include "ui/composer/composer_text_edit.h"

#include "core/l10n/app_localizations.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kMaxVisibleLines = 8;
constexpr int kFontPointSize = 16;
// Line heights of the layout round up from the font's spacing.
constexpr int kSlackPixels = 4;

// The order is a preference: insertFromMimeData takes the first type that has data, so PNG wins
// over JPEG when both are offered.
const QStringList &imageTypes() {
    static const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                   QStringLiteral("image/gif"), QStringLiteral("image/webp"),
                                   QStringLiteral("image/bmp")};
    return types;
}

// Remote URLs are skipped, so a source holding only web links gives an empty list and is treated
// as text or image data instead.
QStringList localFiles(const QMimeData *source) {
    QStringList paths;
    for (const QUrl &url : source->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

}  // namespace

ComposerTextEdit::ComposerTextEdit(QWidget *parent) : QPlainTextEdit(parent) {
    QFont f = font();
    f.setPointSize(kFontPointSize);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Dropped files belong to the whole composer, which shows its overlay for them.
    setAcceptDrops(false);
    // The layout reports wrapping as well as typing, so a narrower field whose text needs more
    // lines grows without an edit.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitToText(); });
    fitToText();
}

int ComposerTextEdit::lineCount() const {
    // The plain-text layout measures its height in lines.
    return std::max(1, int(document()->documentLayout()->documentSize().height()));
}

int ComposerTextEdit::heightForText() const {
    const int lines = std::min(lineCount(), kMaxVisibleLines);
    const QMargins m = contentsMargins();
    // With a line spacing of 20, a document margin of 4 and no contents margins, three lines give
    // 60 + 8 + 4 = 72 pixels. Twenty lines count as eight and give 160 + 8 + 4 = 172.
    return lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + m.top() +
           m.bottom() + kSlackPixels;
}

void ComposerTextEdit::fitToText() {
    // Below the cap every line is shown, so a scroll bar would only take room.
    setVerticalScrollBarPolicy(lineCount() > kMaxVisibleLines ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    setFixedHeight(heightForText());
    // Text that shrank from nine lines to five may still be scrolled. With the bar switched off
    // the offset has to return to 0, or the first lines would stay out of view.
    if (lineCount() <= kMaxVisibleLines) {
        verticalScrollBar()->setValue(0);
    }
}

QSize ComposerTextEdit::sizeHint() const {
    return {QPlainTextEdit::sizeHint().width(), heightForText()};
}

QSize ComposerTextEdit::minimumSizeHint() const {
    return sizeHint();
}

void ComposerTextEdit::keyPressEvent(QKeyEvent *event) {
    // Caught before the base class sees it, since QPlainTextEdit would insert the clipboard itself
    // and the text would arrive twice.
    if (event->matches(QKeySequence::Paste)) {
        Q_EMIT pasteRequested();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelRequested();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            // Starts a new text block. The base class would answer Shift+Enter with a line
            // separator inside the same block.
            textCursor().insertText(QStringLiteral("\n"));
            ensureCursorVisible();
        } else {
            Q_EMIT submitRequested();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerTextEdit::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu(event->pos());
    // popup() returns while the menu is still open, so the menu has to delete itself once it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        // The offsets are copied now, because the action fires later and the selection could have
        // changed by then.
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        auto *secure = new QAction(AppLocalizations::current().composerSecure(), menu);
        secure->setObjectName(QStringLiteral("secureAction"));
        connect(secure, &QAction::triggered, this,
                [this, start, end] { Q_EMIT secureRequested(start, end); });
        const QList<QAction *> actions = menu->actions();
        // Puts the entry at the top, with the separator between it and the former first action. A
        // null position appends, which covers an empty menu.
        menu->insertAction(actions.isEmpty() ? nullptr : actions.first(), secure);
        if (!actions.isEmpty()) {
            menu->insertSeparator(actions.first());
        }
    }
    menu->popup(event->globalPos());
}

void ComposerTextEdit::mouseReleaseEvent(QMouseEvent *event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    // The base class has handled the release by now, so the cursor is final. A drag that selected
    // text is not reported as a caret click.
    if (event->button() == Qt::LeftButton && !textCursor().hasSelection()) {
        Q_EMIT caretPlacedByClick(textCursor().position());
    }
}

void ComposerTextEdit::focusInEvent(QFocusEvent *event) {
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void ComposerTextEdit::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

bool ComposerTextEdit::canInsertFromMimeData(const QMimeData *source) const {
    return source->hasImage() || !localFiles(source).isEmpty() ||
           QPlainTextEdit::canInsertFromMimeData(source);
}

// The branches run from most to least specific and the first match ends the call: local files,
// encoded image bytes, a decoded image, then text. A source with both a file and its name as text
// therefore yields the file.
void ComposerTextEdit::insertFromMimeData(const QMimeData *source) {
    if (const QStringList files = localFiles(source); !files.isEmpty()) {
        Q_EMIT filesInserted(files);
        return;
    }
    for (const QString &type : imageTypes()) {
        // Bytes offered in a known format are passed on as they are, so a GIF is not re-encoded as
        // a still PNG.
        if (source->hasFormat(type) && !source->data(type).isEmpty()) {
            Q_EMIT imageInserted(source->data(type), type);
            return;
        }
    }
    if (source->hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Here the image exists only in decoded form, so it is encoded as PNG. A null image writes
        // nothing, and the empty array then suppresses the signal.
        qvariant_cast<QImage>(source->imageData()).save(&buffer, "PNG");
        if (!png.isEmpty()) {
            Q_EMIT imageInserted(png, QStringLiteral("image/png"));
        }
        return;
    }
    if (source->hasText()) {
        insertPlainText(source->text());
    }
}
