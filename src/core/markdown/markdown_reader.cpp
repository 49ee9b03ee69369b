/*
 * Puts the standard parser at the end of a copy of the given list, and that whole list travels
 * down with each element for reading nested content.
 */
#include "core/markdown/markdown_reader.h"

#include "core/markdown/markdown_standard_parser.h"
#include "core/markdown/markdown_tree_reader.h"

MarkdownDocument MarkdownReader::toDocument(const QString &markdown,
                                            const MarkdownParserList &customParsers) {
    const MarkdownStandardParser standard;
    MarkdownParserList parsers = customParsers;
    parsers.append(&standard);
    return MarkdownBlockParser::parseAll(MarkdownTreeReader::read(markdown).children, parsers,
                                         ListType::unknown);
}
