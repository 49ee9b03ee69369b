#pragma once

#include "core/markdown/markdown_block_parser.h"

// "pre" elements (fenced and indented code) to code blocks with their language, so that
// code survives reopening a document.
class MarkdownCodeBlockParserV2 : public MarkdownBlockParser {
public:
    QList<MarkdownBlock> parse(const MarkdownElement &element, const MarkdownParserList &parsers,
                               ListType listType) const override;
};
