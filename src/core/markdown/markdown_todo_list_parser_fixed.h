#pragma once

#include "core/markdown/markdown_block_parser.h"

// Task-list items ("li" with class "task-list-item") to to-do blocks, tight or loose, the
// checkbox read from a leading "input" element and everything after the item's text kept
// as its children.
class MarkdownTodoListParserFixed : public MarkdownBlockParser {
public:
    QList<MarkdownBlock> parse(const MarkdownElement &element, const MarkdownParserList &parsers,
                               ListType listType) const override;
};
