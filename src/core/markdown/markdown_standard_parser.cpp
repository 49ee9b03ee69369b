/*
 * Turns one element into blocks according to its tag, with a raw block as the last resort. Inline
 * content goes through MarkdownInlineConverter, while quotes, lists and list items hand nested
 * elements back to parseAll with the full parser list, so parsers ahead of this one see those too.
 * parseList sends the list's type down the same way, and it comes back to parse when an li is
 * reached.
 */
#include "core/markdown/markdown_standard_parser.h"

#include "core/markdown/markdown_inline_converter.h"

namespace {

TableAlign alignOf(const MarkdownElement &cell) {
    const QString a = cell.attribute(QStringLiteral("align"));
    if (a == u"left") {
        return TableAlign::left;
    }
    if (a == u"center") {
        return TableAlign::center;
    }
    if (a == u"right") {
        return TableAlign::right;
    }
    return TableAlign::none;
}

// Narrower than QChar::isSpace: a no-break space or a line break at a cell's edge stays part of
// its text.
bool isCellSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r';
}

// A written cell is trimmed when read: white space that converting its runs leaves at its
// edges (emphasis gives up the white space at its own) is not its text either.
void trimCellEdges(InlineText &cell) {
    trimPlainEdges(cell, isCellSpace, isCellSpace);
}

QString withoutTrailingNewlines(QString text) {
    while (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

QList<MarkdownBlock> MarkdownStandardParser::parse(const MarkdownElement &element,
                                                   const MarkdownParserList &parsers,
                                                   ListType listType) const {
    MarkdownBlock block;
    const QString &tag = element.tag;
    // An inline element standing outside a paragraph is treated as a paragraph with that one node.
    if (element.isText() || MarkdownInlineConverter::isInline(element) || tag == u"p") {
        const QList<MarkdownElement> nodes =
            tag == u"p" ? element.children : QList<MarkdownElement>{element};
        // Only an image alone in its paragraph becomes an image block; beside other nodes it goes
        // through convert and ends up within the text.
        if (nodes.size() == 1 && nodes.first().isElement(u"img")) {
            const MarkdownElement &img = nodes.first();
            block.kind = BlockKind::image;
            block.url = img.attribute(QStringLiteral("src"));
            block.alt = img.attribute(QStringLiteral("alt"));
            block.title = img.attribute(QStringLiteral("title"));
            return {block};
        }
        block.text = MarkdownInlineConverter::convert(nodes);
        // A paragraph can convert to nothing, for instance when it holds just an "input" element,
        // and then gives no block. An empty heading, in contrast, still gives one.
        if (block.text.isEmpty()) {
            return {};
        }
        return {block};
    }
    // The size test comes first so that tag[1] exists; "hr" gets past the first two tests and is
    // turned away by the digit range.
    if (tag.size() == 2 && tag.startsWith(u'h') && tag[1] >= u'1' && tag[1] <= u'6') {
        block.kind = BlockKind::heading;
        block.level = tag[1].digitValue();
        block.text = MarkdownInlineConverter::convert(element.children);
        return {block};
    }
    if (tag == u"ul" || tag == u"ol") {
        return parseList(element, parsers);
    }
    if (tag == u"li") {
        return {parseItem(element, parsers, listType)};
    }
    if (tag == u"blockquote") {
        block.kind = BlockKind::quote;
        // The type is reset to unknown because the quote's content does not belong to a list
        // around it.
        block.children = parseAll(element.children, parsers, ListType::unknown);
        return {block};
    }
    if (tag == u"table") {
        return {parseTable(element)};
    }
    if (tag == u"hr") {
        block.kind = BlockKind::divider;
        return {block};
    }
    if (tag == u"pre") {
        block.kind = BlockKind::code;
        block.code = withoutTrailingNewlines(element.textContent());
        return {block};
    }
    // Any other element, such as "html", keeps its text unconverted, unless that is only white
    // space.
    block.kind = BlockKind::raw;
    block.code = withoutTrailingNewlines(element.textContent());
    if (block.code.trimmed().isEmpty()) {
        return {};
    }
    return {block};
}

QList<MarkdownBlock> MarkdownStandardParser::parseList(const MarkdownElement &list,
                                                       const MarkdownParserList &parsers) {
    const bool ordered = list.tag == u"ol";
    const ListType type = ordered ? ListType::numbered : ListType::bulleted;
    const bool loose = list.attribute(QStringLiteral("tight")) == u"false";
    int number = list.attributes.value(QStringLiteral("start"), QStringLiteral("1")).toInt();
    QList<MarkdownBlock> out;
    for (const MarkdownElement &item : list.children) {
        // The item takes the way through parseAll, not straight to parseItem, so that an earlier
        // parser can claim it; the type passed along tells parseItem which kind to make.
        QList<MarkdownBlock> blocks = parseAll({item}, parsers, type);
        for (MarkdownBlock &block : blocks) {
            if (block.isListItem()) {
                block.loose = loose;
                if (block.kind == BlockKind::numbered) {
                    block.number = number;
                }
            }
        }
        out += blocks;
        // Counts items, not numbered blocks: in a list starting at 3 whose second item becomes
        // another kind, the third item still gets 5.
        ++number;
    }
    // To-dos are written with a bullet, so a numbered list holding them is written as
    // several lists. Looseness shows only as blank lines: between a list's items, or
    // between an item's text and what is nested in it; a written list with neither reads
    // back tight, so it is read tight here too.
    for (qsizetype first = 0; first < out.size();) {
        // Each pass covers one stretch of blocks that are all numbered or all not. For numbered,
        // bulleted, bulleted the stretches are 0 to 1 and 1 to 3: the first is a single block and
        // stays loose only with both text and children, the second keeps its looseness.
        qsizetype end = first + 1;
        while (end < out.size() &&
               (out[end].kind == BlockKind::numbered) == (out[first].kind == BlockKind::numbered)) {
            ++end;
        }
        const bool showsLoose =
            end - first > 1 || (!out[first].text.isEmpty() && !out[first].children.isEmpty());
        if (!showsLoose) {
            out[first].loose = false;
        }
        first = end;
    }
    return out;
}

MarkdownBlock MarkdownStandardParser::parseItem(const MarkdownElement &item,
                                                const MarkdownParserList &parsers,
                                                ListType listType) {
    MarkdownBlock block;
    block.kind = listType == ListType::numbered ? BlockKind::numbered : BlockKind::bulleted;
    QList<MarkdownElement> parts = MarkdownInlineConverter::wrapInlineRuns(item.children);
    // takeFirst removes the opening paragraph, so it becomes the item's text and is not parsed
    // again as a child. An item opening with something else, such as a nested list, keeps an empty
    // text and has all its parts as children.
    if (!parts.isEmpty() && parts.first().isElement(u"p")) {
        block.text = MarkdownInlineConverter::convert(parts.takeFirst().children);
    }
    block.children = parseAll(parts, parsers, ListType::unknown);
    return block;
}

MarkdownBlock MarkdownStandardParser::parseTable(const MarkdownElement &table) {
    MarkdownBlock block;
    block.kind = BlockKind::table;
    for (const MarkdownElement &section : table.children) {
        for (const MarkdownElement &row : section.children) {
            QList<InlineText> cells;
            for (const MarkdownElement &cell : row.children) {
                // Alignments come from the first row alone: rows stays empty until that row is
                // appended after its cells, so appending it earlier would leave the table without
                // alignments.
                if (block.rows.isEmpty()) {
                    block.alignments.append(alignOf(cell));
                }
                InlineText text = MarkdownInlineConverter::convert(cell.children);
                trimCellEdges(text);
                cells.append(text);
            }
            block.rows.append(cells);
        }
    }
    return block;
}
