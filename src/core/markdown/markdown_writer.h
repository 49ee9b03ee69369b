#pragma once

#include "core/markdown/markdown_block.h"

#include <QString>

// Blocks to markdown: ATX headings, "-" bullets, "N." numbers, "- [x]" / "- [ ]" to-do
// items, fenced code with its language, pipe tables, "---" dividers. Lists stay tight or
// loose as they were read; raw blocks and runs are written as they are. Lines end in "\n"
// and a non-empty document ends with one.
class MarkdownWriter {
public:
    static QString write(const MarkdownDocument &blocks);
    static QString inlineMarkdown(const InlineText &runs);
};
