#pragma once

#include "core/markdown/markdown_block.h"

#include <QHash>
#include <QImage>
#include <QTextEdit>

class QTextTable;

// The block editor: one text block per markdown block (a code block keeps its lines in one
// text block), the block's kind and attributes held as block properties, inline styles as
// character formats. A table is a text table with the header as its first row: Tab and
// Shift+Tab step through its cells, Enter goes to the cell below, and from the last row
// (or Tab from the last cell) adds a row. An image is shown in its block, fitted to the
// width; local files are read off the user-interface thread from the document's folder
// only, and a remote or missing image shows a placeholder with its alt text. The text document's
// own undo stack spans every block, and input methods compose straight into it: nothing here
// re-creates the text while a composition is in progress.
class BlockEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit BlockEditor(QWidget *parent = nullptr);

    // The folder images' relative addresses start from; without one no image is read.
    void setDocumentFolder(const QString &folder) { m_documentFolder = folder; }
    void setBlocks(const MarkdownDocument &blocks);
    MarkdownDocument blocks() const;

    // Turns the block under the cursor into `kind` (heading level for headings).
    void setCurrentKind(BlockKind kind, int level = 1);
    // Adds an empty code block after the cursor's block and moves into it.
    void insertCodeBlock();
    // Nests (+1) or un-nests (-1) the list item under the cursor.
    void changeDepth(int delta);
    bool isComposing() const { return m_composing; }

Q_SIGNALS:
    void slashMenuRequested(const QRect &cursorRect);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Code blocks as rounded boxes with their language above the code, and the grey
    // placeholders of an empty code block and of the empty paragraph being typed in.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void toggleCharStyle(bool bold);
    bool handleEnter();
    bool handleBackspace();
    void restyleBlock(QTextCursor &cursor);
    // Inserts the table at the cursor and leaves the cursor in the empty block after it.
    void insertTable(QTextCursor &cursor, const MarkdownBlock &block, int depth, int quotes);
    // Moves into the cell, adding rows when `row` is past the last one.
    void moveToCell(QTextTable *table, int row, int column);
    bool handleTableKey(QKeyEvent *event);
    void insertImage(QTextCursor &cursor, const MarkdownBlock &block);
    // Gives every image its resource at the size that fits the page, placeholders drawn
    // in the current palette.
    void showImages();

    struct ShownImage {
        QString label;  // the placeholder's text
        QImage image;   // decoded, or null while loading or when it cannot be shown
    };
    QHash<QString, ShownImage> m_images;  // by resource name
    QString m_documentFolder;
    int m_shownWidth = -1;
    int m_nextImage = 0;  // names stay unique, so a late load finds no image of a new text
    bool m_composing = false;
    QString m_preedit;
};
