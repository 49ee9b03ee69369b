#pragma once

#include "core/markdown/markdown_block_parser.h"

// The codec's own reading of every element the application's parsers leave: paragraphs,
// headings, bulleted and numbered lists and their items, quotes, tables, dividers, images
// and raw HTML. Anything else becomes a paragraph of its text rather than being dropped.
class MarkdownStandardParser : public MarkdownBlockParser {
public:
    QList<MarkdownBlock> parse(const MarkdownElement &element, const MarkdownParserList &parsers,
                               ListType listType) const override;

private:
    static QList<MarkdownBlock> parseList(const MarkdownElement &list,
                                          const MarkdownParserList &parsers);
    static MarkdownBlock parseItem(const MarkdownElement &item, const MarkdownParserList &parsers,
                                   ListType listType);
    static MarkdownBlock parseTable(const MarkdownElement &table);
};
