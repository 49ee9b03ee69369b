/*
 * Turns a task-list item into a single to-do block: the leading inline content becomes its text,
 * and the blocks after that become its children. An element it does not take gives an empty list.
 */
#include "core/markdown/markdown_todo_list_parser_fixed.h"

#include "core/markdown/markdown_inline_converter.h"

QList<MarkdownBlock> MarkdownTodoListParserFixed::parse(const MarkdownElement &element,
                                                        const MarkdownParserList &parsers,
                                                        ListType) const {
    if (!element.isElement(u"li") ||
        element.attribute(QStringLiteral("class")) != u"task-list-item" ||
        element.children.isEmpty()) {
        return {};
    }
    QList<MarkdownElement> parts = MarkdownInlineConverter::wrapInlineRuns(element.children);
    QList<MarkdownElement> inlinePart;
    if (!parts.isEmpty() && parts.first().isElement(u"p")) {
        inlinePart = parts.takeFirst().children;
    }
    if (inlinePart.isEmpty()) {
        return {};
    }
    MarkdownBlock block;
    block.kind = BlockKind::todo;
    // The tree reader puts the box first in the item's inline part, so it is taken off before the
    // rest is converted to text.
    if (inlinePart.first().isElement(u"input")) {
        block.checked = inlinePart.takeFirst().attribute(QStringLiteral("checked")) == u"true";
    }
    block.text = MarkdownInlineConverter::convert(inlinePart);
    // Further paragraphs are kept as children too: dropping them would lose text.
    block.children = parseAll(parts, parsers, ListType::unknown);
    return {block};
}
