#pragma once

#include "core/markdown/markdown_block.h"
#include "core/markdown/markdown_element.h"

#include <QList>

enum class ListType { unknown, bulleted, numbered };

class MarkdownBlockParser;
using MarkdownParserList = QList<const MarkdownBlockParser *>;

// Turns one element of the tree into blocks. An empty result means "not mine": the reader
// asks the parsers in order and takes the first non-empty answer.
class MarkdownBlockParser {
public:
    virtual ~MarkdownBlockParser() = default;
    virtual QList<MarkdownBlock> parse(const MarkdownElement &element,
                                       const MarkdownParserList &parsers,
                                       ListType listType) const = 0;

    // The blocks of each element in turn, through the first parser that takes it.
    static QList<MarkdownBlock> parseAll(const QList<MarkdownElement> &elements,
                                         const MarkdownParserList &parsers, ListType listType);
};
