/*
 * Turns a pre element into a single code block, taking text and language from its first code
 * child, or the text of the whole element when it has none.
 */
#include "core/markdown/markdown_code_block_parser_v2.h"

QList<MarkdownBlock> MarkdownCodeBlockParserV2::parse(const MarkdownElement &element,
                                                      const MarkdownParserList &, ListType) const {
    if (!element.isElement(u"pre") || element.children.isEmpty()) {
        return {};
    }
    MarkdownBlock block;
    block.kind = BlockKind::code;
    const auto code = std::find_if(element.children.cbegin(), element.children.cend(),
                                   [](const MarkdownElement &c) { return c.isElement(u"code"); });
    if (code != element.children.cend()) {
        const QString cls = code->attribute(QStringLiteral("class"));
        const QString prefix = QStringLiteral("language-");
        // A class of "language-cpp" gives "cpp"; a class without the prefix leaves the language
        // empty.
        block.language = cls.startsWith(prefix) ? cls.mid(prefix.size()) : QString();
        block.code = code->textContent();
    } else {
        block.code = element.textContent();
    }
    // One line end goes at most: "a\n\n" becomes "a\n", so blank lines closing the code survive.
    if (block.code.endsWith(QLatin1Char('\n'))) {
        block.code.chop(1);
    }
    return {block};
}
