#pragma once

#include "core/markdown/markdown_block.h"
#include "core/markdown/markdown_block_parser.h"

// Markdown to blocks: the element tree of MarkdownTreeReader, each top-level element taken
// by the first of the given parsers, then the standard ones, that returns blocks.
class MarkdownReader {
public:
    static MarkdownDocument toDocument(const QString &markdown,
                                       const MarkdownParserList &customParsers);
};
