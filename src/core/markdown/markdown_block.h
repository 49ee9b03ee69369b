#pragma once

#include "core/markdown/styled_run.h"

#include <QList>
#include <QString>

enum class BlockKind {
    paragraph,
    heading,
    bulleted,
    numbered,
    todo,
    quote,
    code,
    table,
    divider,
    image,
    raw
};

enum class TableAlign { none, left, center, right };

// One block of a markdown document. List items are blocks of their own (bulleted,
// numbered, todo): consecutive items form one list; an item's text is its first paragraph
// and its children are everything nested under it. A quote holds only children.
struct MarkdownBlock {
    BlockKind kind = BlockKind::paragraph;
    InlineText text;
    int level = 1;                 // heading 1-6
    bool checked = false;          // todo
    int number = 1;                // numbered: the item's number
    bool loose = false;            // list items: the list separates its items by blank lines
    QString language;              // code
    QString code;                  // code: the text without its final line break; raw: the markdown
    QString url;                   // image
    QString alt;                   // image
    QString title;                 // image
    QList<TableAlign> alignments;  // table, one per column
    QList<QList<InlineText>> rows;  // table, the header row first
    QList<MarkdownBlock> children;

    bool isListItem() const {
        return kind == BlockKind::bulleted || kind == BlockKind::numbered ||
               kind == BlockKind::todo;
    }
    // Written out: QList's own comparison cannot see this type's while it is incomplete.
    bool operator==(const MarkdownBlock &other) const;
};

using MarkdownDocument = QList<MarkdownBlock>;
