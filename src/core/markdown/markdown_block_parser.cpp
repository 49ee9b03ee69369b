/*
 * Offers each element to the parsers in list order and joins the blocks they return; an element
 * that gets an empty answer from every parser adds nothing to the result.
 */
#include "core/markdown/markdown_block_parser.h"

QList<MarkdownBlock> MarkdownBlockParser::parseAll(const QList<MarkdownElement> &elements,
                                                   const MarkdownParserList &parsers,
                                                   ListType listType) {
    QList<MarkdownBlock> out;
    for (const MarkdownElement &element : elements) {
        for (const MarkdownBlockParser *parser : parsers) {
            const QList<MarkdownBlock> blocks = parser->parse(element, parsers, listType);
            if (!blocks.isEmpty()) {
                out += blocks;
                break;
            }
        }
    }
    return out;
}
