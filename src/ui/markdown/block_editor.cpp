/*
 * Edits a markdown document as a rich text document in which each line of the markdown tree is one
 * text block or one table. setBlocks flattens the tree and stores what the text cannot show (kind,
 * depth, quote level, image address and so on) as custom format properties; blocks() walks the
 * text blocks and rebuilds the tree from those properties. restyleBlock derives a block's look
 * from them, so the editing methods change properties first and restyle afterwards. Keys pass
 * through keyPressEvent, which settles an open composition, then tries table keys, shortcuts and
 * block handling before QTextEdit. Images are decoded on a worker thread and reach the document as
 * named resources through showImages.
 */
#include "ui/markdown/block_editor.h"

#include "core/l10n/app_localizations.h"
#include "core/markdown/markdown_image_file.h"
#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_writer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Keys for the markdown data kept in the document's own formats. Because the data sits in the
// formats, undo and redo bring it back together with the text, and no side table has to follow the
// blocks as they move.
enum Property {
    kKind = QTextFormat::UserProperty + 1,
    kDepth,
    kQuoteLevel,  // how many quotes hold the line
    kLanguage,
    kChecked,
    kLoose,
    kNumber,
    kSource,      // raw: the markdown it is shown and edited as
    kAlignments,  // table format: the markdown alignment of each column
    kImageUrl,    // image block: its address, alt text and title as written
    kImageAlt,
    kImageTitle,
    kCodeSpan,   // character format: inline code
    kRawRun,     // character format: raw markdown written as it is
    kSoftBreak,  // character format: U+2028 that was a soft line break
};

// Font sizes are in points; the paddings, heights and gaps below are in layout pixels.
// restyleBlock reserves the code box's room as margins and paintEvent draws into it, so both must
// use the same values.
constexpr int kBodyPoints = 16;
constexpr int kCodePoints = 14;
constexpr int kCodeLabelPoints = 12;
constexpr int kCodePadding = 16;
constexpr int kCodeLabelHeight = 20;
constexpr qreal kCodeRadius = 8;
constexpr qreal kCodeGap = 2;  // between the boxes of two code blocks in a row
constexpr int kCellPadding = 6;
// Header cells are drawn semi-bold, so that bold written in them still reads as bold.
constexpr QFont::Weight kHeaderWeight = QFont::DemiBold;
// Translucent grey: borders and the header's tint read on the light and the dark page alike.
const QColor kTableLine(128, 128, 128, 120);
const QColor kHeaderTint(128, 128, 128, 36);
// Images are decoded at most this large on their long side (16 MiB at 4 bytes a pixel),
// so that no picture, however large, holds up the page.
constexpr int kMaxImageSide = 2048;
constexpr int kPlaceholderHeight = 36;
// Indexed by level - 1. Level 6 has the size of body text (16) and differs from it by its bold
// weight alone.
const int kHeadingPoints[] = {28, 24, 20, 18, 17, 16};

// A block without the property reads as 0, that is, as the kind whose value is 0. Any block
// created without setting kKind is therefore treated as that kind.
BlockKind kindOf(const QTextBlock &block) {
    return static_cast<BlockKind>(block.blockFormat().intProperty(kKind));
}

bool isItem(BlockKind kind) {
    return kind == BlockKind::bulleted || kind == BlockKind::numbered || kind == BlockKind::todo;
}

QFont monospace(int points) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(points);
    return f;
}

// The format a block's text has before inline styles. Code and raw blocks get a complete
// fixed-width font; the others set size and weight and leave the family to the document's font.
// The level is clamped, so level 0 gives 28 points and level 9 gives 16.
QTextCharFormat baseCharFormat(BlockKind kind, int level) {
    QTextCharFormat f;
    if (kind == BlockKind::code || kind == BlockKind::raw) {
        f.setFont(monospace(kCodePoints));
        return f;
    }
    f.setFontPointSize(kind == BlockKind::heading ? kHeadingPoints[std::clamp(level, 1, 6) - 1]
                                                  : kBodyPoints);
    f.setFontWeight(kind == BlockKind::heading ? QFont::Bold : QFont::Normal);
    return f;
}

// Lays a run's styles over the base format; inlineOf reads the same properties back, so a style
// added here needs its counterpart there. Bold only raises the weight: a run that is not bold
// keeps the base's weight, which is what leaves headings bold and header cells semi-bold.
QTextCharFormat runFormat(const StyledRun &run, const QTextCharFormat &base) {
    QTextCharFormat f = base;
    if (run.bold) {
        f.setFontWeight(QFont::Bold);
    }
    f.setFontItalic(run.italic);
    f.setFontStrikeOut(run.strike);
    if (run.code) {
        // Only the family changes, so inline code in a heading keeps the heading's size and
        // weight. The kCodeSpan mark, not the font, is what inlineOf recognises.
        f.setFontFamilies(monospace(kCodePoints).families());
        f.setProperty(kCodeSpan, true);
        // Translucent grey reads on the light and the dark page alike.
        f.setBackground(QColor(128, 128, 128, 56));
    }
    if (run.raw) {
        f.setProperty(kRawRun, true);
    }
    if (!run.link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(run.link);
        // The tooltip doubles as the store for the link's title; inlineOf takes the title from it.
        f.setToolTip(run.linkTitle);
        f.setForeground(QColor(0x4F, 0xA3, 0xF7));
        f.setFontUnderline(true);
    }
    return f;
}

// A block's text as the editor holds it: line breaks as U+2028 in one text block.
QString editorText(const QString &text) {
    return QString(text).replace(u'\n', QChar::LineSeparator);
}

// Inserts the runs at the cursor. A run "a\nb" becomes "a", a marked U+2028 and "b", all in the
// same text block, since a real newline would start a new one. A U+2028 already in the run's text
// goes in unmarked and so is not turned into a soft break later.
void insertRuns(QTextCursor &cursor, const InlineText &runs, const QTextCharFormat &base) {
    for (const StyledRun &run : runs) {
        const QTextCharFormat f = runFormat(run, base);
        QTextCharFormat soft = f;
        soft.setProperty(kSoftBreak, true);
        // Soft breaks are marked, so that they stay soft when written back.
        const QStringList lines = run.text.split(u'\n');
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l > 0) {
                cursor.insertText(QString(QChar::LineSeparator), soft);
            }
            if (!lines[l].isEmpty()) {
                cursor.insertText(lines[l], f);
            }
        }
    }
}

// One entry per column of the table as it is now; columns beyond the stored list count as
// unaligned.
QList<TableAlign> alignmentsOf(const QTextTable *table) {
    QList<TableAlign> out;
    const QVariantList stored = table->format().property(kAlignments).toList();
    for (int c = 0; c < table->columns(); ++c) {
        out.append(c < stored.size() ? static_cast<TableAlign>(stored[c].toInt())
                                     : TableAlign::none);
    }
    return out;
}

QTextCharFormat cellCharFormat(int row) {
    QTextCharFormat f = baseCharFormat(BlockKind::paragraph, 1);
    if (row == 0) {
        f.setFontWeight(kHeaderWeight);
    }
    return f;
}

// Gives a cell its column's alignment and, in the header row, the header's look. Rows
// added while editing go through here too.
void styleCell(QTextTable *table, int row, int column) {
    // Columns with no alignment and left-aligned columns look the same here. The difference
    // survives in kAlignments, which is what tableBlock reads, so it must not be derived from the
    // cell's look.
    static const QMap<TableAlign, Qt::Alignment> kAlign{{TableAlign::none, Qt::AlignLeft},
                                                        {TableAlign::left, Qt::AlignLeft},
                                                        {TableAlign::center, Qt::AlignHCenter},
                                                        {TableAlign::right, Qt::AlignRight}};
    QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    QTextBlockFormat bf;
    bf.setProperty(kKind, static_cast<int>(BlockKind::paragraph));
    bf.setAlignment(kAlign.value(alignmentsOf(table).value(column)));
    // Replaces the whole block format, so a cell's block carries a kind and an alignment but no
    // depth or quote level. Those belong to the table's format.
    cursor.setBlockFormat(bf);
    // A cell's own format is its first block's character format: the tint goes on after.
    cursor.setBlockCharFormat(cellCharFormat(row));
    cursor.setCharFormat(cellCharFormat(row));
    if (row == 0) {
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setBackground(kHeaderTint);
        cell.setFormat(cf);
    }
}

// A cell's text; the blocks a paste may have split it into are joined by spaces, as a
// markdown cell holds one line.
InlineText cellText(const QTextTableCell &cell);

// Reads the whole table back, row 0 being the header. Every row gets one entry per column, empty
// cells included.
MarkdownBlock tableBlock(const QTextTable *table) {
    MarkdownBlock block;
    block.kind = BlockKind::table;
    block.alignments = alignmentsOf(table);
    for (int r = 0; r < table->rows(); ++r) {
        QList<InlineText> cells;
        for (int c = 0; c < table->columns(); ++c) {
            cells.append(cellText(table->cellAt(r, c)));
        }
        block.rows.append(cells);
    }
    return block;
}

// One line of the flattened tree. Depth counts the blocks that own it and quotes the quotes around
// it; together with the order of the lines, blocks() can restore the nesting from them.
struct Line {
    MarkdownBlock block;  // children left out
    int depth = 0;
    int quotes = 0;
};

// Turns the tree into lines in reading order. A quote makes no line of its own but raises the
// quote count of what it holds; other blocks are followed by their children one depth deeper. A
// quote holding item "a" with child "b" gives a (depth 0, quotes 1) and b (depth 1, quotes 1). An
// empty quote gives nothing.
void flatten(const QList<MarkdownBlock> &blocks, int depth, int quotes, QList<Line> &out) {
    for (const MarkdownBlock &block : blocks) {
        if (block.kind == BlockKind::quote) {
            flatten(block.children, depth, quotes + 1, out);
            continue;
        }
        Line line{block, depth, quotes};
        line.block.children.clear();
        out.append(line);
        flatten(block.children, depth + 1, quotes, out);
    }
}

// The block written as markdown by itself, without the output's last character. chopped(1) needs
// at least one character to take away, so the writer must not return an empty string here.
QString sourceOf(const MarkdownBlock &block) {
    return MarkdownWriter::write({block}).chopped(1);
}

// The reverse of insertRuns. Neighbouring fragments of equal style are joined again, so the pieces
// "a", soft break and "b" come back as the single run "a\nb".
InlineText inlineOf(const QTextBlock &block) {
    InlineText runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat f = fragment.charFormat();
        if (f.isImageFormat()) {
            continue;  // an image's own block writes it
        }
        StyledRun run;
        // A heading's weight comes from its base format and is not inline bold. Semi-bold header
        // cells (600) stay below the threshold of QFont::Bold (700), so a plain header cell is not
        // written as bold.
        run.bold = f.fontWeight() >= QFont::Bold && kindOf(block) != BlockKind::heading;
        run.italic = f.fontItalic();
        run.strike = f.fontStrikeOut();
        run.code = f.boolProperty(kCodeSpan);
        run.raw = f.boolProperty(kRawRun);
        run.link = f.isAnchor() ? f.anchorHref() : QString();
        run.linkTitle = f.isAnchor() ? f.toolTip() : QString();
        run.text = fragment.text();
        if (f.boolProperty(kSoftBreak)) {
            // Replaces just the separators, because other text may carry the mark too when it
            // takes over the format of the break next to it.
            run.text.replace(QChar::LineSeparator, u'\n');
        }
        if (!runs.isEmpty() && runs.last().sameStyle(run)) {
            runs.last().text += run.text;
        } else {
            runs.append(run);
        }
    }
    return runs;
}

InlineText cellText(const QTextTableCell &cell) {
    InlineText runs;
    const QTextDocument *document = cell.firstCursorPosition().document();
    for (QTextBlock b = document->findBlock(cell.firstPosition());
         b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
        // Every block after the cell's first is preceded by a plain space, so the blocks "a" and
        // "b" are read as "a b".
        if (b.position() > cell.firstPosition()) {
            StyledRun space;
            space.text = QStringLiteral(" ");
            runs.append(space);
        }
        runs.append(inlineOf(b));
    }
    // A second pass is needed because the runs of separate blocks and the spaces between them were
    // never compared with each other. Empty runs are dropped here as well.
    InlineText merged;
    for (const StyledRun &run : runs) {
        if (!merged.isEmpty() && merged.last().sameStyle(run)) {
            merged.last().text += run.text;
        } else if (!run.text.isEmpty()) {
            merged.append(run);
        }
    }
    return merged;
}

// Runs on a worker thread, so it works on its own path and locals and returns a QImage, which may
// be used outside the GUI thread. A file that cannot be read or decoded gives a null image, and
// the placeholder then stays.
QImage decodeImage(const QString &path) {
    std::optional<QByteArray> bytes = MarkdownImageFile::read(path);
    if (!bytes) {
        return QImage();
    }
    // The buffer points at the bytes without owning them, so they must stay alive until the reader
    // is done.
    QBuffer buffer(&*bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so that a large picture can be decoded straight to
    // the smaller size: 4096 by 1024 becomes 2048 by 512. The limit is a square, so it holds
    // whichever way the auto-transform turns the picture.
    const QSize size = reader.size();
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide) {
        reader.setScaledSize(size.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    // Catches pictures whose size the reader could not tell beforehand: an invalid size passes the
    // first check, and the image arrives at its full size.
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide) {
        image = image.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    return image;
}

// A framed picture sign and the image's label, in the placeholder text colour.
QImage placeholderImage(const QString &label, const QColor &colour, int maxWidth, qreal ratio) {
    QFont font;
    font.setPointSize(kBodyPoints - 3);
    const QFontMetrics metrics(font);
    const int textAt = 36;
    // At least 48 (36 for the sign plus 12) and at most maxWidth. A label 100 wide asks for 148;
    // with maxWidth 120 the image is 120 wide and the label is elided to 120 - 36 - 8 = 76. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow, when the view is very narrow.
    const int width = std::clamp(textAt + metrics.horizontalAdvance(label) + 12, textAt + 12,
                                 std::max(textAt + 12, maxWidth));
    // The image has ratio times as many pixels but draws in logical units: at ratio 2 it is 72
    // pixels high, and the coordinates below still count to 36.
    QImage image(QSize(width, kPlaceholderHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1));
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, kPlaceholderHeight - 1), 6, 6);
    const QRectF frame(12, 11, 16, 14);
    painter.drawRect(frame);
    painter.drawPolyline(QPolygonF{{frame.left() + 2, frame.bottom() - 2},
                                   {frame.left() + 7, frame.top() + 6},
                                   {frame.left() + 10, frame.top() + 9},
                                   {frame.right() - 2, frame.top() + 4},
                                   {frame.right() - 2, frame.bottom() - 2}});
    painter.setFont(font);
    painter.drawText(QRect(textAt, 0, width - textAt - 8, kPlaceholderHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(label, Qt::ElideRight, width - textAt - 8));
    return image;
}

// Null when the block is not inside a table. Since table cells are of kind paragraph, this is how
// the code tells them from paragraphs of the page.
QTextTable *tableOf(const QTextBlock &block) {
    return QTextCursor(block).currentTable();
}

}  // namespace

BlockEditor::BlockEditor(QWidget *parent) : QTextEdit(parent) {
    // Pasted text arrives as plain text, so foreign formats, which blocks() could not write as
    // markdown, do not get in this way.
    setAcceptRichText(false);
    setObjectName(QStringLiteral("blockEditor"));
    document()->setDocumentMargin(8);
    setViewportMargins(32, 0, 32, 0);
}

// Replaces the whole content. Lines are inserted in order because restyleBlock looks back at
// earlier blocks to find the list an item belongs to.
void BlockEditor::setBlocks(const MarkdownDocument &blocks) {
    QList<Line> lines;
    flatten(blocks, 0, 0, lines);
    // A text document has at least one block, so an empty markdown document is shown as one
    // default line to type in.
    if (lines.isEmpty()) {
        lines.append(Line{});
    }
    document()->clear();
    // Decodes still running for the old content look up their name in this map when they finish;
    // with the entry gone, their result is dropped.
    m_images.clear();
    // Loading is not an edit: switching undo off also empties the undo stack, so undo cannot step
    // back into the previous document.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    // One edit block: the layout follows once, at the end, rather than after every insert.
    cursor.beginEditBlock();
    // Whether the cursor's block is still empty and free for the next line: the first
    // block, and the block a table leaves after itself.
    bool freeBlock = true;
    for (const Line &line : lines) {
        const MarkdownBlock &b = line.block;
        if (b.kind == BlockKind::table) {
            insertTable(cursor, b, line.depth, line.quotes);
            freeBlock = true;
            continue;
        }
        QTextBlockFormat bf;
        bf.setProperty(kKind, static_cast<int>(b.kind));
        bf.setProperty(kDepth, line.depth);
        bf.setProperty(kQuoteLevel, line.quotes);
        bf.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        if (b.kind == BlockKind::heading) {
            bf.setHeadingLevel(b.level);
        }
        if (b.kind == BlockKind::code) {
            bf.setProperty(kLanguage, b.language);
        }
        // These properties are set on items alone. blocks() relies on kNumber being absent to fall
        // back to 1.
        if (isItem(b.kind)) {
            bf.setProperty(kChecked, b.checked);
            bf.setProperty(kLoose, b.loose);
            bf.setProperty(kNumber, b.number);
        }
        if (b.kind == BlockKind::raw) {
            bf.setProperty(kSource, true);
        }
        if (b.kind == BlockKind::image) {
            bf.setProperty(kImageUrl, b.url);
            bf.setProperty(kImageAlt, b.alt);
            bf.setProperty(kImageTitle, b.title);
        }
        // Reusing the free block avoids an empty line at the top of the document and after each
        // table.
        if (freeBlock) {
            cursor.setBlockFormat(bf);
        } else {
            cursor.insertBlock(bf);
        }
        freeBlock = false;
        const QTextCharFormat base = baseCharFormat(b.kind, b.level);
        // Also gives an empty block its font, so that what is typed into it later starts in the
        // right size.
        cursor.setBlockCharFormat(base);
        switch (b.kind) {
            case BlockKind::code:
                cursor.insertText(editorText(b.code), base);
                break;
            case BlockKind::image:
                insertImage(cursor, b);
                break;
            case BlockKind::raw:
                cursor.insertText(editorText(sourceOf(b)), base);
                break;
            default:
                insertRuns(cursor, b.text, base);
                break;
        }
        // Comes last, as it reads the kind, depth and other properties set above.
        restyleBlock(cursor);
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
    showImages();
}

// Inserts an image character that refers to a resource by name and, for a local file, starts
// decoding it. The block's own format, set by the caller, holds the address, alt text and title
// that blocks() writes back.
void BlockEditor::insertImage(QTextCursor &cursor, const MarkdownBlock &block) {
    // The counter is not reset when new content is set, so a late decode from earlier content
    // cannot match the name of a newer image.
    const QString name = QStringLiteral("tarno-image:%1").arg(m_nextImage++);
    QString label = block.alt;
    if (label.isEmpty()) {
        // Without alt text the label is the file name in the address: "pics/cat.png?x=1" gives
        // "cat.png". An address without a file name is shown whole.
        label = QFileInfo(QUrl(block.url).path()).fileName();
    }
    m_images.insert(name, {label.isEmpty() ? block.url : label, QImage()});
    QTextImageFormat f;
    f.setName(name);
    f.setToolTip(block.title.isEmpty() ? block.alt : block.title);
    cursor.insertImage(f);
    const std::optional<QString> path = MarkdownImageFile::localPath(m_documentFolder, block.url);
    if (!path) {
        return;  // remote or outside the document's folder: never read
    }
    // Decoding happens on the thread pool, while the continuation is bound to this editor: it runs
    // on the editor's thread, so m_images needs no lock, and it does not run once the editor is
    // gone.
    QtConcurrent::run(decodeImage, *path).then(this, [this, name](const QImage &image) {
        const auto shown = m_images.find(name);
        if (shown != m_images.end() && !image.isNull()) {
            shown->image = image;
            // The view's width has not changed, so without this reset showImages would return
            // before putting the decoded picture in place.
            m_shownWidth = -1;
            showImages();
        }
    });
}

// Hands each image to the document at the width that fits the view. Work is skipped while the
// width stays the same; the decode continuation and changeEvent set m_shownWidth to -1 to get past
// that check.
void BlockEditor::showImages() {
    // A viewport 500 wide with a document margin of 8 leaves 500 - 16 - 6 = 478.
    const int width = viewport()->width() - 2 * int(document()->documentMargin()) - kCellPadding;
    if (m_images.isEmpty() || width == m_shownWidth) {
        return;
    }
    m_shownWidth = width;
    const QColor grey = palette().color(QPalette::PlaceholderText);
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        QImage shown = it->image;
        if (shown.isNull()) {
            shown = placeholderImage(it->label, grey, width, devicePixelRatioF());
        } else if (shown.width() > width && width > 0) {
            // Scales down, never up, and always from the decoded image in m_images, so a view that
            // is made narrow and then wide again loses no detail. In a view without usable width
            // the image stays as it is, as scaling to zero or less would give a null image.
            shown = shown.scaledToWidth(width, Qt::SmoothTransformation);
        }
        document()->addResource(QTextDocument::ImageResource, QUrl(it.key()), shown);
    }
    // New resources alone do not move the text; marking everything as changed makes the layout
    // measure the images again.
    document()->markContentsDirty(0, document()->characterCount());
}

void BlockEditor::resizeEvent(QResizeEvent *event) {
    QTextEdit::resizeEvent(event);
    showImages();
}

void BlockEditor::changeEvent(QEvent *event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Placeholders are drawn in a palette colour, so they have to be made again although the
        // width is the same.
        m_shownWidth = -1;
        showImages();
    }
}

// Inserts the table at the cursor and leaves the cursor in the block behind it, formatted as an
// empty paragraph, which setBlocks uses for the next line.
void BlockEditor::insertTable(QTextCursor &cursor, const MarkdownBlock &block, int depth,
                              int quotes) {
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderBrush(kTableLine);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(kCellPadding);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // A table has no block indent, so its margin does that work: depth 1 inside one quote with an
    // indent width of 40 gives (1 + 1) * 40 = 80.
    tf.setLeftMargin((depth + quotes) * document()->indentWidth());
    tf.setTopMargin(6);
    tf.setBottomMargin(10);
    tf.setProperty(kDepth, depth);
    tf.setProperty(kQuoteLevel, quotes);
    QVariantList alignments;
    for (TableAlign a : block.alignments) {
        alignments.append(static_cast<int>(a));
    }
    tf.setProperty(kAlignments, alignments);
    // The alignment list sets the number of columns. insertTable makes no table for zero rows or
    // columns, hence the minimum of one each; rows shorter than the list are filled with empty
    // cells by value() below.
    const int columns = std::max(1, int(block.alignments.size()));
    const int rows = std::max(1, int(block.rows.size()));
    QTextTable *table = cursor.insertTable(rows, columns, tf);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            styleCell(table, r, c);
            // Taken after styleCell, so that the text goes into a cell that already has its
            // formats.
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            insertRuns(cell, block.rows.value(r).value(c), cellCharFormat(r));
        }
    }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    QTextBlockFormat after;
    after.setProperty(kKind, static_cast<int>(BlockKind::paragraph));
    // Keeps the quote open across the empty line. blocks() takes a blank line's level as the
    // previous one, so level 0 here would split a quote that continues after the table.
    after.setProperty(kQuoteLevel, quotes);
    cursor.setBlockFormat(after);
    cursor.setBlockCharFormat(baseCharFormat(BlockKind::paragraph, 1));
}

// Puts the cursor at the end of a cell's text, adding rows if the target lies below the table.
// Only rows from the target on are styled, so callers may ask for at most one row past the end:
// with 3 rows, row 3 appends 3 - 3 + 1 = 1 row.
void BlockEditor::moveToCell(QTextTable *table, int row, int column) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (row >= table->rows()) {
        table->appendRows(row - table->rows() + 1);
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                if (r >= row) {
                    styleCell(table, r, c);
                }
            }
        }
    }
    cursor.endEditBlock();
    setTextCursor(table->cellAt(row, column).lastCursorPosition());
}

// Derives indent, marker, margins, ruler and list membership from the block's properties. It has
// to run after any change to kind, depth, quote level or checked state. Each value is set or
// cleared for every kind, because the block may have been of another kind before.
void BlockEditor::restyleBlock(QTextCursor &cursor) {
    QTextBlock block = cursor.block();
    const BlockKind kind = kindOf(block);
    const int depth = block.blockFormat().intProperty(kDepth);
    QTextBlockFormat bf = block.blockFormat();
    bf.setIndent(depth + bf.intProperty(kQuoteLevel));
    bf.setMarker(kind == BlockKind::todo
                     ? (bf.boolProperty(kChecked) ? QTextBlockFormat::MarkerType::Checked
                                                  : QTextBlockFormat::MarkerType::Unchecked)
                     : QTextBlockFormat::MarkerType::NoMarker);
    if (kind == BlockKind::code) {
        // The padding inside the code box, which paintEvent draws round the margins.
        const bool labelled = !bf.stringProperty(kLanguage).isEmpty();
        // With a label the top margin is 16 / 4 + 20 = 24 and the bottom one 12; without it both
        // are 16.
        bf.setTopMargin(labelled ? kCodePadding / 4 + kCodeLabelHeight : kCodePadding);
        bf.setBottomMargin(labelled ? kCodePadding * 3 / 4 : kCodePadding);
        bf.setLeftMargin(kCodePadding);
        bf.setRightMargin(kCodePadding);
    } else {
        bf.setTopMargin(kind == BlockKind::heading ? 12 : 2);
        bf.setBottomMargin(0);
        bf.setLeftMargin(0);
        bf.setRightMargin(0);
    }
    bf.clearBackground();
    if (kind == BlockKind::divider) {
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       QTextLength(QTextLength::PercentageLength, 100));
    } else {
        // Otherwise a divider turned into text would keep its line.
        bf.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    }
    // Written before the list work below: a block's list membership is part of its format, so
    // writing this copy later would undo the change of list.
    cursor.setBlockFormat(bf);
    if (QTextList *list = block.textList(); list && !isItem(kind)) {
        list->remove(block);
    }
    if (isItem(kind)) {
        // Continue the list of the previous item at the same depth and kind.
        QTextList *target = nullptr;
        // Deeper items are stepped over, while a block that is no item, or a shallower item, ends
        // the search. In "numbered A, nested bullet, numbered B", B skips the bullet and joins A's
        // list. An item of another kind at the same depth also ends it, and a new list begins.
        for (QTextBlock prev = block.previous(); prev.isValid(); prev = prev.previous()) {
            const int prevDepth = prev.blockFormat().intProperty(kDepth);
            if (!isItem(kindOf(prev)) || prevDepth < depth) {
                break;
            }
            if (prevDepth == depth) {
                if (kindOf(prev) == kind && prev.textList()) {
                    target = prev.textList();
                }
                break;
            }
        }
        QTextListFormat lf;
        lf.setStyle(kind == BlockKind::numbered ? QTextListFormat::ListDecimal
                                                : QTextListFormat::ListDisc);
        lf.setIndent(depth + 1);
        // An item whose depth or kind has changed may still be in its former list.
        if (QTextList *own = block.textList(); own && own != target) {
            own->remove(block);
        }
        if (target) {
            if (block.textList() != target) {
                target->add(block);
            }
        } else if (!block.textList()) {
            cursor.createList(lf);
        } else {
            block.textList()->setFormat(lf);
        }
    }
}

// Rebuilds the tree in one pass over the text blocks. Each block is turned into zero or more
// markdown blocks in `made`, then the place to append them is found from its depth and quote
// level, and last the numbered items are renumbered.
MarkdownDocument BlockEditor::blocks() const {
    MarkdownDocument out;
    // The list item that each depth's next deeper block belongs to, and how many quotes
    // hold that item. A line held by more quotes than its owner goes into quotes inside
    // the owner's children: the previous line's when it was held as deep, else new ones.
    QList<MarkdownBlock *> owners;
    QList<int> ownerQuotes;
    int previousQuotes = 0;
    for (QTextBlock tb = document()->begin(); tb.isValid(); tb = tb.next()) {
        QTextFormat bf = tb.blockFormat();
        const BlockKind kind = kindOf(tb);
        QList<MarkdownBlock> made;
        if (const QTextTable *table = tableOf(tb)) {
            made.append(tableBlock(table));
            bf = table->format();
            // Jumps to the table's last block, so that the loop goes on behind the table instead
            // of reading its cells as paragraphs.
            tb = document()->findBlock(table->lastPosition());
        } else if (kind == BlockKind::image) {
            // The image exists as long as its character is in the text. Once that is deleted the
            // block may still hold the address in its format, but no image is written.
            if (tb.text().contains(QChar::ObjectReplacementCharacter)) {
                MarkdownBlock image;
                image.kind = BlockKind::image;
                image.url = bf.stringProperty(kImageUrl);
                image.alt = bf.stringProperty(kImageAlt);
                image.title = bf.stringProperty(kImageTitle);
                made.append(image);
            }
            // Text typed beside the image follows it as a paragraph.
            MarkdownBlock rest;
            rest.text = inlineOf(tb);
            if (!rest.text.isEmpty()) {
                made.append(rest);
            }
            if (made.isEmpty()) {
                previousQuotes = bf.intProperty(kQuoteLevel);
                continue;
            }
        } else if (bf.boolProperty(kSource)) {
            // Edited source is parsed anew and may yield several blocks, or none, which is why
            // `made` is a list.
            made =
                patchedMarkdownToDocument(QString(tb.text()).replace(QChar::LineSeparator, u'\n'));
        } else {
            MarkdownBlock b;
            b.kind = kind;
            switch (kind) {
                case BlockKind::code:
                    b.language = bf.stringProperty(kLanguage);
                    b.code = QString(tb.text()).replace(QChar::LineSeparator, u'\n');
                    break;
                case BlockKind::divider:
                    break;
                default:
                    b.text = inlineOf(tb);
                    // Blocks that are no headings have level 0 and get 1 here.
                    b.level = std::clamp(tb.blockFormat().headingLevel(), 1, 6);
                    b.checked = bf.boolProperty(kChecked);
                    b.loose = bf.boolProperty(kLoose);
                    b.number = bf.hasProperty(kNumber) ? bf.intProperty(kNumber) : 1;
                    break;
            }
            // An empty paragraph writes nothing but still counts for the quotes: a blank line
            // outside a quote ends it, and the next quoted line starts a new one.
            if (kind == BlockKind::paragraph && b.text.isEmpty()) {
                previousQuotes = bf.intProperty(kQuoteLevel);
                continue;  // blank lines of the editor
            }
            made.append(b);
        }
        // A line cannot sit deeper than there are items to own it. Depth 3 right after a single
        // top-level item becomes depth 1, and after a plain top-level paragraph it becomes 0.
        const int depth = std::min<int>(bf.intProperty(kDepth), owners.size());
        // The owners are pointers into the lists being built, and appending to a list may move its
        // elements. Dropping the owners at this depth and deeper first means that no pointer into
        // the list appended to below is kept.
        owners.resize(depth);
        ownerQuotes.resize(depth);
        QList<MarkdownBlock> *into = depth > 0 ? &owners[depth - 1]->children : &out;
        const int base = depth > 0 ? ownerQuotes[depth - 1] : 0;
        // A line inside an item is held by at least the item's quotes. With an owner in one quote
        // and a line at level 2, the loop runs once and finds or makes a quote among the owner's
        // children; with equal levels it does not run.
        const int quotes = std::max(base, bf.intProperty(kQuoteLevel));
        for (int level = base + 1; level <= quotes; ++level) {
            if (into->isEmpty() || into->last().kind != BlockKind::quote ||
                previousQuotes < level) {
                MarkdownBlock quote;
                quote.kind = BlockKind::quote;
                into->append(quote);
            }
            into = &into->last().children;
        }
        previousQuotes = quotes;
        for (const MarkdownBlock &b : made) {
            into->append(b);
        }
        // The item now owns lines one depth deeper. A block that is no item adds no owner, so a
        // deeper line after it goes to the enclosing item instead.
        if (!made.isEmpty() && isItem(made.last().kind)) {
            owners.append(&into->last());
            ownerQuotes.append(quotes);
        }
    }
    // Numbers follow the items' order from each list's first number.
    const auto renumber = [](auto &self, QList<MarkdownBlock> &blocks) -> void {
        for (qsizetype i = 1; i < blocks.size(); ++i) {
            if (blocks[i].kind == BlockKind::numbered &&
                blocks[i - 1].kind == BlockKind::numbered) {
                blocks[i].number = blocks[i - 1].number + 1;
            }
        }
        for (MarkdownBlock &b : blocks) {
            self(self, b.children);
        }
    };
    renumber(renumber, out);
    return out;
}

// Turns the cursor's block into another kind in place, keeping its text and quote level. Kinds
// other than items go back to depth 0.
void BlockEditor::setCurrentKind(BlockKind kind, int level) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat bf = cursor.blockFormat();
    bf.setProperty(kKind, static_cast<int>(kind));
    bf.setHeadingLevel(kind == BlockKind::heading ? level : 0);
    if (!isItem(kind)) {
        bf.setProperty(kDepth, 0);
    }
    cursor.setBlockFormat(bf);
    const QTextCharFormat base = baseCharFormat(kind, level);
    // A second cursor selects the block, so the user's own cursor keeps its place. Merging
    // overrides size and weight but leaves what the base format does not name, such as links.
    QTextCursor whole = cursor;
    whole.movePosition(QTextCursor::StartOfBlock);
    whole.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    whole.mergeCharFormat(base);
    // Covers the block while it has no characters; the merge above has nothing to act on then.
    cursor.setBlockCharFormat(base);
    restyleBlock(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

// Adds an empty code block after the current block, wherever the cursor stands in it, so the
// current text is not split. The fresh format has no depth and no quote level.
void BlockEditor::insertCodeBlock() {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat bf;
    bf.setProperty(kKind, static_cast<int>(BlockKind::code));
    bf.setProperty(kLanguage, QString());
    cursor.insertBlock(bf, baseCharFormat(BlockKind::code, 1));
    restyleBlock(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

// Moves a list item in or out. It may be at most one deeper than the block directly before it, and
// must be at depth 0 if that block is no item: after an item at depth 0, a first Tab gives depth 1
// and a second changes nothing.
void BlockEditor::changeDepth(int delta) {
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    if (!isItem(kindOf(block))) {
        return;
    }
    int maxDepth = 0;
    for (QTextBlock prev = block.previous(); prev.isValid(); prev = prev.previous()) {
        if (isItem(kindOf(prev))) {
            maxDepth = prev.blockFormat().intProperty(kDepth) + 1;
        }
        break;
    }
    const int depth = std::clamp(block.blockFormat().intProperty(kDepth) + delta, 0, maxDepth);
    cursor.beginEditBlock();
    QTextBlockFormat bf = cursor.blockFormat();
    bf.setProperty(kDepth, depth);
    cursor.setBlockFormat(bf);
    restyleBlock(cursor);
    cursor.endEditBlock();
}

// The state at the cursor decides for the whole selection, so a mixed selection becomes uniform.
// Without a selection the style applies to what is typed next.
void BlockEditor::toggleCharStyle(bool bold) {
    QTextCursor cursor = textCursor();
    QTextCharFormat f;
    if (bold) {
        // In a header cell, not bold is the header's own weight.
        const QFont::Weight plain =
            cursor.currentTable() && cursor.currentTable()->cellAt(cursor).row() == 0
                ? kHeaderWeight
                : QFont::Normal;
        f.setFontWeight(cursor.charFormat().fontWeight() >= QFont::Bold ? plain : QFont::Bold);
    } else {
        f.setFontItalic(!cursor.charFormat().fontItalic());
    }
    cursor.mergeCharFormat(f);
    mergeCurrentCharFormat(f);
}

// Reports whether the key was used, which is so in every branch. The cases run from blocks that
// must not be split, through empty items, to the actual split.
bool BlockEditor::handleEnter() {
    QTextCursor cursor = textCursor();
    const BlockKind kind = kindOf(cursor.block());
    if (kind == BlockKind::code || cursor.blockFormat().boolProperty(kSource)) {
        // Code and raw markdown must stay in one text block, since blocks() reads each block as a
        // unit. It turns the separators back into newlines.
        cursor.insertText(QString(QChar::LineSeparator));
        return true;
    }
    if (isItem(kind) && cursor.block().text().isEmpty()) {
        // Enter on an empty item leaves the list.
        setCurrentKind(BlockKind::paragraph);
        return true;
    }
    cursor.beginEditBlock();
    if (cursor.atBlockStart() && !cursor.block().text().isEmpty()) {
        // Enter at the start of a block pushes it down under an empty paragraph.
        cursor.insertBlock(cursor.blockFormat(), cursor.blockCharFormat());
        QTextCursor above(cursor.block().previous());
        QTextBlockFormat plain;
        plain.setProperty(kKind, static_cast<int>(BlockKind::paragraph));
        // Without the level, the empty line would cut the quote in two when the document is read
        // back.
        plain.setProperty(kQuoteLevel, cursor.blockFormat().intProperty(kQuoteLevel));
        above.setBlockFormat(plain);
        above.setBlockCharFormat(baseCharFormat(BlockKind::paragraph, 1));
        restyleBlock(above);
    } else {
        // The new block continues the current one, so an item is followed by an item of the same
        // kind and depth. Its copied number needs no care, as blocks() renumbers. Headings,
        // dividers and images are followed by a paragraph instead.
        QTextBlockFormat next = cursor.blockFormat();
        BlockKind nextKind = kind;
        if (kind == BlockKind::heading || kind == BlockKind::divider || kind == BlockKind::image) {
            nextKind = BlockKind::paragraph;
            next.setProperty(kKind, static_cast<int>(nextKind));
            next.setHeadingLevel(0);
        }
        // A new to-do item starts unchecked even after a checked one.
        next.setProperty(kChecked, false);
        cursor.insertBlock(next, baseCharFormat(nextKind, 1));
        restyleBlock(cursor);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    return true;
}

// Acts at the start of a block when nothing is selected; false leaves the key to QTextEdit, which
// deletes as usual.
bool BlockEditor::handleBackspace() {
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || !cursor.atBlockStart()) {
        return false;
    }
    const BlockKind kind = kindOf(cursor.block());
    if (kind == BlockKind::image && cursor.block().previous().isValid()) {
        // Before an image, Backspace takes away an empty line above it, or else only
        // moves up: the image goes only when it is deleted itself.
        QTextBlock above = cursor.block().previous();
        // The cells of a table are empty paragraphs too when blank, hence the check that the line
        // is not part of a table.
        if (above.text().isEmpty() && kindOf(above) == BlockKind::paragraph && !tableOf(above)) {
            QTextCursor line(above);
            line.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            // Removing the line break joins the two blocks. The image block's format is saved and
            // set again, so that the joined block keeps the image's kind, address and alt text.
            QTextBlockFormat keep = cursor.blockFormat();
            line.beginEditBlock();
            line.removeSelectedText();
            line.setBlockFormat(keep);
            line.endEditBlock();
        } else {
            cursor.movePosition(QTextCursor::PreviousBlock);
            cursor.movePosition(QTextCursor::EndOfBlock);
            setTextCursor(cursor);
        }
        return true;
    }
    const int quotes = cursor.blockFormat().intProperty(kQuoteLevel);
    const bool quoted = quotes > 0;
    // Blocks in table cells end here too, as they have no quote level.
    if (kind == BlockKind::paragraph && !quoted) {
        return false;
    }
    // At the start of a styled block, Backspace first makes it plain text.
    cursor.beginEditBlock();
    QTextBlockFormat bf = cursor.blockFormat();
    // One press takes off one quote level and the kind together: a heading inside two quotes
    // becomes a paragraph inside one.
    bf.setProperty(kQuoteLevel, std::max(0, quotes - 1));
    cursor.setBlockFormat(bf);
    cursor.endEditBlock();
    setCurrentKind(BlockKind::paragraph);
    return true;
}

// The order matters: an open composition is settled first, then a table takes its keys, so that
// Tab and Enter in a cell reach neither changeDepth nor handleEnter. What no step uses goes to
// QTextEdit.
void BlockEditor::keyPressEvent(QKeyEvent *event) {
    if (m_composing) {
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        const bool splits = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                            (tab && textCursor().currentTable());
        if (!splits) {
            QTextEdit::keyPressEvent(event);
            return;
        }
        // Splitting the block or leaving the cell would strand the syllable being composed:
        // it is committed into this block first, by the input method or, when none answers, as
        // shown.
        QGuiApplication::inputMethod()->commit();
        // The input method may answer commit() at once through inputMethodEvent, which clears
        // m_composing. If it is still set, the text last shown is committed here; this event has
        // no preedit text, so it ends the composition as well.
        if (m_composing) {
            QInputMethodEvent commit;
            commit.setCommitString(m_preedit);
            inputMethodEvent(&commit);
        }
    }
    if (handleTableKey(event)) {
        return;
    }
    // The keypad flag is dropped, so that keys on the number pad work like the main ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_B || event->key() == Qt::Key_I)) {
        toggleCharStyle(event->key() == Qt::Key_B);
        return;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Z) {
        redo();
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Shift+Tab may arrive as Backtab or as Tab with Shift; both move out. The key is used up
        // even when the depth cannot change, so no tab character is typed.
        changeDepth(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier) ? 1 : -1);
        return;
    }
    // Shift+Enter is left to QTextEdit, which puts a U+2028 into the same block. It lacks the
    // soft-break mark, so inlineOf keeps it as it is.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(mods & Qt::ShiftModifier) && handleEnter()) {
        return;
    }
    if (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier && handleBackspace()) {
        return;
    }
    // On an empty paragraph the slash is not typed but opens the menu; anywhere else, table cells
    // included, it is ordinary text.
    if (event->text() == QStringLiteral("/") &&
        kindOf(textCursor().block()) == BlockKind::paragraph && !textCursor().currentTable() &&
        textCursor().block().text().isEmpty()) {
        Q_EMIT slashMenuRequested(cursorRect());
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Handles Tab and Enter inside a table. Any modifier but Shift returns false, so shortcuts such as
// Ctrl+B still work in cells.
bool BlockEditor::handleTableKey(QKeyEvent *event) {
    QTextTable *table = textCursor().currentTable();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!table || (mods & ~Qt::ShiftModifier)) {
        return false;
    }
    const QTextTableCell cell = table->cellAt(textCursor());
    const int columns = table->columns();
    // Cells are counted row by row. With 3 columns, row 1 column 2 is 5; Tab makes it 6, which is
    // row 2 column 0. If the table has 2 rows, that is one past the end, and moveToCell adds the
    // row. Going back from the first cell stays at 0.
    const int index = cell.row() * columns + cell.column();
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool back = event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
            const int next = std::max(0, index + (back ? -1 : 1));
            moveToCell(table, next / columns, next % columns);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A markdown cell holds one line: Shift+Enter has nothing to add.
            if (!(mods & Qt::ShiftModifier)) {
                moveToCell(table, cell.row() + 1, cell.column());
            }
            return true;
        default:
            return false;
    }
}

void BlockEditor::inputMethodEvent(QInputMethodEvent *event) {
    // While a composition is open, keys other than Enter go straight to the text edit:
    // no block is restyled or re-created under the composed syllable.
    QTextEdit::inputMethodEvent(event);
    // The text is kept so that keyPressEvent can commit it itself. An event that commits or
    // cancels carries no preedit text and so ends the composing state.
    m_preedit = event->preeditString();
    m_composing = !m_preedit.isEmpty();
}

// Paints in three layers: code boxes and their labels, then the text through QTextEdit, then the
// placeholders. The walk starts at the block at the top of the view and stops below its bottom
// edge, so long documents cost no more than what is visible.
void BlockEditor::paintEvent(QPaintEvent *event) {
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QTextBlock first = cursorForPosition(QPoint(0, 0)).block();
    const int bottom = viewport()->height();
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    const QColor grey = palette().color(QPalette::PlaceholderText);
    struct Placeholder {
        QPointF at;
        QString text;
        QFont font;
    };
    QList<Placeholder> placeholders;
    {
        // Code boxes go under the text, placeholders over the page.
        QPainter painter(viewport());
        // This painter lives in its own scope because it must be finished before QTextEdit opens
        // another one on the viewport.
        painter.setRenderHint(QPainter::Antialiasing);
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            const QRectF box = layout->blockBoundingRect(block).translated(-scroll);
            if (box.top() > bottom) {
                break;
            }
            const BlockKind kind = kindOf(block);
            const QTextLayout *text = block.layout();
            // Top left of the block's first line in viewport coordinates. A block that has no
            // laid-out line yet falls back to its left margin.
            const QPointF textAt =
                text->position() - scroll +
                (text->lineCount() > 0 ? text->lineAt(0).position()
                                       : QPointF(block.blockFormat().leftMargin(), 0));
            if (kind == BlockKind::code) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(dark ? QColor(0x2D, 0x2D, 0x2D) : QColor(0xF5, 0xF5, 0xF5));
                // The block's rectangle leaves out its top and bottom margins, which
                // hold the padding and the language label.
                const QTextBlockFormat bf = block.blockFormat();
                // A labelled block has margins of 24 and 12, so its box reaches 22 above and 10
                // below the text; without a label it is 14 on both sides.
                const QRectF inner =
                    box.adjusted(0, -bf.topMargin() + kCodeGap, 0, bf.bottomMargin() - kCodeGap);
                painter.drawRoundedRect(inner, kCodeRadius, kCodeRadius);
                const QString language = bf.stringProperty(kLanguage);
                if (!language.isEmpty()) {
                    painter.setFont(monospace(kCodeLabelPoints));
                    painter.setPen(grey);
                    painter.drawText(
                        QRectF(inner.left() + kCodePadding, inner.top() + kCodePadding / 4,
                               inner.width() - 2 * kCodePadding, kCodeLabelHeight),
                        Qt::AlignLeft | Qt::AlignVCenter, language);
                }
                if (block.text().isEmpty()) {
                    placeholders.append({textAt,
                                         AppLocalizations::current().markdownCodePlaceholder(),
                                         monospace(kCodePoints)});
                }
            } else if (kind == BlockKind::paragraph && block.text().isEmpty() &&
                       block == textCursor().block() && hasFocus() && !m_composing &&
                       !tableOf(block)) {
                // The hint shows in the paragraph that has the cursor, while the editor has focus.
                // Text being composed is not yet part of block.text(), so without the check on
                // m_composing the hint would be drawn over it.
                QFont body = font();
                body.setPointSize(kBodyPoints);
                placeholders.append({textAt, QStringLiteral("/"), body});
            }
        }
    }
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(grey);
    for (const Placeholder &p : placeholders) {
        painter.setFont(p.font);
        // drawText takes the baseline, while the stored point is the top of the line, so the
        // font's ascent is added.
        painter.drawText(p.at + QPointF(0, QFontMetricsF(p.font).ascent()), p.text);
    }
}
