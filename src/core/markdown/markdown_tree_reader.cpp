/*
 * Builds the element tree of a markdown source from the node tree cmark-gfm parses. The top-level
 * nodes are walked in source order: each is converted recursively, and source lines that no block
 * accounts for are put between them as raw elements. A top-level quote or list that would lose
 * some of its text in the conversion is kept as raw source instead. Line numbers tie the two views
 * together, so the source has to be split into lines just as cmark counts them.
 */
#include "core/markdown/markdown_tree_reader.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Looked up by name in read(), where a name that is not found is skipped. Nodes made by the table,
// strikethrough and tasklist extensions are recognised in convert() by their type string.
constexpr const char *kExtensions[] = {"table", "strikethrough", "autolink", "tasklist"};

// A node without the asked-for string gives null, which becomes an empty QString, so callers need
// only test for emptiness.
QString utf8(const char *text) {
    return text ? QString::fromUtf8(text) : QString();
}

MarkdownElement textNode(const QString &text) {
    MarkdownElement node;
    node.text = text;
    return node;
}

MarkdownElement element(const QString &tag) {
    MarkdownElement node;
    node.tag = tag;
    return node;
}

// Only a paragraph standing directly in an item counts. One inside a quote within a tight item has
// the quote as its parent and keeps its "p".
bool insideTightList(cmark_node *paragraph) {
    cmark_node *item = cmark_node_parent(paragraph);
    if (!item || cmark_node_get_type(item) != CMARK_NODE_ITEM) {
        return false;
    }
    cmark_node *list = cmark_node_parent(item);
    return list && cmark_node_get_list_tight(list);
}

// The source's lines in UTF-8, as cmark numbers them (its columns count bytes).
using SourceLines = QList<QByteArray>;

// cmark-gfm marks a task item done when "[x]" appears anywhere on its first line, even
// inside its text: the box is read here from the brackets right after the item's marker.
bool taskChecked(cmark_node *item, const SourceLines &lines) {
    // cmark's line numbers start at 1. A number outside the source gives an empty line here, on
    // which every test below fails, so the answer falls through to cmark's own flag.
    const QByteArray line = lines.value(cmark_node_get_start_line(item) - 1);
    qsizetype at = std::max(0, cmark_node_get_start_column(item) - 1);
    // Steps over the marker, a number with its delimiter or a single bullet, then the white space
    // after it. In "12. [x] a" the position goes from 0 to 2, 3 and 4, where the bracket is; the
    // "x" at 5 makes it checked. In "- [ ] see [x]" it stops at 2, and the space at 3 makes it
    // unchecked.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        ++at;
    }
    if (at < line.size() && QByteArrayLiteral("-+*.)").contains(line[at])) {
        ++at;
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
        ++at;
    }
    if (at + 2 < line.size() && line[at] == '[' && line[at + 2] == ']') {
        return line[at + 1] == 'x' || line[at + 1] == 'X';
    }
    // Reached when no three-character box follows the marker on that line.
    return cmark_gfm_extensions_get_tasklist_item_checked(item);
}

// Looks at every ancestor, not just the parent, because a break or raw HTML in a heading may sit
// inside emphasis or a link.
bool insideHeading(cmark_node *node) {
    for (cmark_node *up = cmark_node_parent(node); up; up = cmark_node_parent(up)) {
        if (cmark_node_get_type(up) == CMARK_NODE_HEADING) {
            return true;
        }
    }
    return false;
}

// An empty result means the column has no alignment of its own; convertTable() then leaves the
// attribute out.
QString alignment(char a) {
    switch (a) {
        case 'l':
            return QStringLiteral("left");
        case 'c':
            return QStringLiteral("center");
        case 'r':
            return QStringLiteral("right");
        default:
            return QString();
    }
}

void appendChildren(cmark_node *node, MarkdownElement &into, const SourceLines &lines);

// A fixed set of ASCII characters rather than QChar::isSpace(), so a no-break space at a cell's
// edge stays part of its text.
bool isCellSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r';
}

// A written cell is trimmed when read, so the white space at its edges is not its text.
void trimCellEdges(MarkdownElement &cell) {
    // Only text nodes at the two ends are trimmed; a code span or emphasis standing there is left
    // as it is. When a cell has one text node, that node is first and last at once and is trimmed
    // on both sides.
    if (!cell.children.isEmpty() && cell.children.first().isText()) {
        QString &text = cell.children.first().text;
        qsizetype start = 0;
        while (start < text.size() && isCellSpace(text[start])) {
            ++start;
        }
        text.remove(0, start);
    }
    if (!cell.children.isEmpty() && cell.children.last().isText()) {
        QString &text = cell.children.last().text;
        qsizetype end = text.size();
        while (end > 0 && isCellSpace(text[end - 1])) {
            --end;
        }
        text.truncate(end);
    }
}

// Header rows go to "thead" and the others to "tbody". The head is added even when empty, the body
// only when it has rows.
MarkdownElement convertTable(cmark_node *table, const SourceLines &lines) {
    MarkdownElement out = element(QStringLiteral("table"));
    const int columns = cmark_gfm_extensions_get_table_columns(table);
    const uint8_t *aligns = cmark_gfm_extensions_get_table_alignments(table);
    MarkdownElement head = element(QStringLiteral("thead"));
    MarkdownElement body = element(QStringLiteral("tbody"));
    for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
        const bool header = cmark_gfm_extensions_get_table_row_is_header(row);
        MarkdownElement tr = element(QStringLiteral("tr"));
        int column = 0;
        for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
            MarkdownElement td = element(header ? QStringLiteral("th") : QStringLiteral("td"));
            // The alignment array holds one entry per table column, so the index must be checked
            // before it is read; a cell past the last column simply gets no "align".
            if (aligns && column < columns) {
                const QString a = alignment(static_cast<char>(aligns[column]));
                if (!a.isEmpty()) {
                    td.attributes.insert(QStringLiteral("align"), a);
                }
            }
            appendChildren(cell, td, lines);
            // Must follow appendChildren(), as it works on the children that call has just added.
            trimCellEdges(td);
            tr.children.append(td);
            ++column;
        }
        (header ? head : body).children.append(tr);
    }
    out.children.append(head);
    if (!body.children.isEmpty()) {
        out.children.append(body);
    }
    return out;
}

// Turns one node into one element, with containers recursing through appendChildren(). The switch
// handles cmark's built-in types; extension types get their values at run time, cannot be case
// labels, and are told apart by type string after it.
MarkdownElement convert(cmark_node *node, const SourceLines &lines) {
    const QString literal = utf8(cmark_node_get_literal(node));
    switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH: {
            MarkdownElement p = element(QStringLiteral("p"));
            appendChildren(node, p, lines);
            return p;
        }
        case CMARK_NODE_HEADING: {
            MarkdownElement h =
                element(QStringLiteral("h%1").arg(cmark_node_get_heading_level(node)));
            appendChildren(node, h, lines);
            return h;
        }
        case CMARK_NODE_BLOCK_QUOTE: {
            MarkdownElement q = element(QStringLiteral("blockquote"));
            appendChildren(node, q, lines);
            return q;
        }
        case CMARK_NODE_LIST: {
            const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            MarkdownElement list = element(ordered ? QStringLiteral("ol") : QStringLiteral("ul"));
            if (ordered) {
                // Only an ordered list has a first number to keep; a bulleted one gets no "start".
                list.attributes.insert(QStringLiteral("start"),
                                       QString::number(cmark_node_get_list_start(node)));
            }
            // Not in the HTML form; kept so that writing gives the list back as it came.
            list.attributes.insert(QStringLiteral("tight"), cmark_node_get_list_tight(node)
                                                                ? QStringLiteral("true")
                                                                : QStringLiteral("false"));
            appendChildren(node, list, lines);
            return list;
        }
        case CMARK_NODE_ITEM: {
            MarkdownElement li = element(QStringLiteral("li"));
            // The children come first, so that the box can then be put ahead of them.
            appendChildren(node, li, lines);
            // The extension leaves a task item's node type as a plain item; only the type string
            // differs. The "task-list-item" class set here is what MarkdownTodoListParserFixed
            // looks for.
            if (QByteArray(cmark_node_get_type_string(node)) == "tasklist") {
                li.attributes.insert(QStringLiteral("class"), QStringLiteral("task-list-item"));
                MarkdownElement box = element(QStringLiteral("input"));
                box.attributes.insert(QStringLiteral("type"), QStringLiteral("checkbox"));
                // Written as "true" or "false" in both cases; the to-do parser compares the value
                // with "true", so the attribute's mere presence does not mean checked.
                box.attributes.insert(QStringLiteral("checked"), taskChecked(node, lines)
                                                                     ? QStringLiteral("true")
                                                                     : QStringLiteral("false"));
                // The checkbox leads the item's inline part: inside its first paragraph
                // when the list is loose.
                if (!li.children.isEmpty() && li.children.first().isElement(u"p")) {
                    li.children.first().children.prepend(box);
                } else {
                    li.children.prepend(box);
                }
            }
            return li;
        }
        case CMARK_NODE_CODE_BLOCK: {
            MarkdownElement pre = element(QStringLiteral("pre"));
            MarkdownElement code = element(QStringLiteral("code"));
            // The language is the info's first word, up to any white space: written as the
            // whole info, white space ending it would be trimmed when read.
            const QString info = utf8(cmark_node_get_fence_info(node)).trimmed();
            const auto space =
                std::find_if(info.cbegin(), info.cend(), [](QChar c) { return c.isSpace(); });
            // An info string of "cpp title=x" gives "cpp" and the class "language-cpp". With no
            // white space in it, find_if returns the end and the whole info is the language.
            const QString language = info.left(space - info.cbegin());
            if (!language.isEmpty()) {
                code.attributes.insert(QStringLiteral("class"),
                                       QStringLiteral("language-") + language);
            }
            code.children.append(textNode(literal));
            pre.children.append(code);
            return pre;
        }
        case CMARK_NODE_HTML_BLOCK: {
            // The text sits on the element itself, not in a child, and keeps its newlines: read()
            // counts them to find the block's last line.
            MarkdownElement html = element(QStringLiteral("html"));
            html.text = literal;
            return html;
        }
        case CMARK_NODE_THEMATIC_BREAK:
            return element(QStringLiteral("hr"));
        case CMARK_NODE_TEXT:
            return textNode(literal);
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            // Headings are one line when written; a setext heading's breaks, hard ones too,
            // read as spaces.
            if (insideHeading(node)) {
                return textNode(QStringLiteral(" "));
            }
            // Outside headings a soft break stays a newline within the text, while a hard one
            // needs its own element to remain distinct from it.
            return cmark_node_get_type(node) == CMARK_NODE_SOFTBREAK
                       ? textNode(QStringLiteral("\n"))
                       : element(QStringLiteral("br"));
        case CMARK_NODE_CODE: {
            MarkdownElement code = element(QStringLiteral("code"));
            code.children.append(textNode(literal));
            return code;
        }
        case CMARK_NODE_HTML_INLINE: {
            // A lazy continuation line keeps the white space opening it, which the same line
            // written under its container's indent loses: it is not part of the raw HTML.
            static const QRegularExpression kIndent(QStringLiteral("\n[ \t]+"));
            // The indent goes before a heading's newlines are turned into spaces, so a tag broken
            // over two lines there ends up with one space at the break, however far its second
            // line was indented.
            QString text = QString(literal).replace(kIndent, QStringLiteral("\n"));
            MarkdownElement html = element(QStringLiteral("rawhtml"));
            html.text = insideHeading(node) ? text.replace(u'\n', u' ') : text;
            return html;
        }
        case CMARK_NODE_EMPH: {
            MarkdownElement em = element(QStringLiteral("em"));
            appendChildren(node, em, lines);
            return em;
        }
        case CMARK_NODE_STRONG: {
            MarkdownElement strong = element(QStringLiteral("strong"));
            appendChildren(node, strong, lines);
            return strong;
        }
        case CMARK_NODE_LINK: {
            MarkdownElement a = element(QStringLiteral("a"));
            a.attributes.insert(QStringLiteral("href"), utf8(cmark_node_get_url(node)));
            const QString title = utf8(cmark_node_get_title(node));
            if (!title.isEmpty()) {
                a.attributes.insert(QStringLiteral("title"), title);
            }
            appendChildren(node, a, lines);
            return a;
        }
        case CMARK_NODE_IMAGE: {
            MarkdownElement img = element(QStringLiteral("img"));
            img.attributes.insert(QStringLiteral("src"), utf8(cmark_node_get_url(node)));
            // A scratch holder: the description's nodes are converted into it only to collect
            // their text, since an attribute cannot hold markup. The span itself never enters the
            // tree.
            MarkdownElement alt = element(QStringLiteral("span"));
            appendChildren(node, alt, lines);
            // An alt text is one line: its line breaks read as the spaces it is written with.
            img.attributes.insert(QStringLiteral("alt"), alt.textContent().replace(u'\n', u' '));
            const QString title = utf8(cmark_node_get_title(node));
            if (!title.isEmpty()) {
                img.attributes.insert(QStringLiteral("title"), title);
            }
            return img;
        }
        default:
            break;
    }
    // The extension nodes that reach this point are matched by name.
    const QByteArray type = cmark_node_get_type_string(node);
    if (type == "table") {
        return convertTable(node, lines);
    }
    if (type == "strikethrough") {
        MarkdownElement del = element(QStringLiteral("del"));
        appendChildren(node, del, lines);
        return del;
    }
    // Anything else keeps its text.
    MarkdownElement other = textNode(literal);
    // The children are converted, flattened into the node's text and then cleared, so that a
    // single text node remains, without the markup.
    appendChildren(node, other, lines);
    other.text = other.textContent();
    other.children.clear();
    return other;
}

// Appends to what the element already holds, in document order. It and convert() call each other,
// which is how the tree is walked to its full depth.
void appendChildren(cmark_node *node, MarkdownElement &into, const SourceLines &lines) {
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        if (cmark_node_get_type(child) == CMARK_NODE_PARAGRAPH && insideTightList(child)) {
            // Tight list items hold their inline content directly, as in HTML.
            appendChildren(child, into, lines);
            continue;
        }
        into.children.append(convert(child, lines));
    }
}

struct ParserDeleter {
    void operator()(cmark_parser *p) const { cmark_parser_free(p); }
};
// Freeing the document node frees the whole tree under it, so child pointers taken from it are
// good only while its unique_ptr lives. The element tree holds QString copies and outlasts it.
struct NodeDeleter {
    void operator()(cmark_node *n) const { cmark_node_free(n); }
};

// Takes the 0-based lines from `from` up to but not including `to`; an empty or reversed range
// adds nothing. Blank lines are dropped but part the text: "[a]: /x", a blank line and "[b]: /y"
// give two raw elements, while without the blank line they share one.
void appendGap(const QStringList &lines, int from, int to, MarkdownElement &body) {
    QStringList kept;
    for (int i = from; i < to && i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            if (!kept.isEmpty()) {
                MarkdownElement raw = element(QStringLiteral("raw"));
                raw.text = kept.join(QLatin1Char('\n'));
                body.children.append(raw);
                kept.clear();
            }
            continue;
        }
        kept.append(lines[i]);
    }
    // A run that reaches the end of the range has no blank line after it to add it.
    if (!kept.isEmpty()) {
        MarkdownElement raw = element(QStringLiteral("raw"));
        raw.text = kept.join(QLatin1Char('\n'));
        body.children.append(raw);
    }
}

// The last line of a block, counting an HTML block by its text: cmark can leave its end
// line short.
int endLineOf(cmark_node *node) {
    int end = cmark_node_get_end_line(node);
    if (cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK) {
        const QByteArray html = cmark_node_get_literal(node);
        end = std::max<int>(end, cmark_node_get_start_line(node) + int(html.count('\n')) -
                                     (html.endsWith('\n') ? 1 : 0));
    }
    return end;
}

// Whether a quote or list leaves text of its lines out of its blocks. cmark takes link
// reference definitions out of the tree wherever they stand, and inside a container
// nothing else keeps their lines.
bool dropsText(cmark_node *container, const QStringList &lines) {
    // From here on lines are 0-based and `last` is exclusive: cmark's 1-based last line is the
    // same number as the index just after it. The clamp keeps lines[line] below within the list.
    const int first = cmark_node_get_start_line(container) - 1;
    const int last = std::min<int>(endLineOf(container), static_cast<int>(lines.size()));
    if (first < 0 || first >= last) {
        return false;
    }
    std::vector<bool> covered(static_cast<size_t>(last - first), false);
    std::unique_ptr<cmark_iter, void (*)(cmark_iter *)> iter(cmark_iter_new(container),
                                                             cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter.get());
        // The iterator reports containers on entering and on leaving; entering is enough. The
        // container itself must not count, as its range would cover every line.
        if (event != CMARK_EVENT_ENTER || node == container) {
            continue;
        }
        const cmark_node_type type = cmark_node_get_type(node);
        const bool nested =
            type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_LIST || type == CMARK_NODE_ITEM;
        // Nested quotes, lists and items span lines whose text may be missing from their blocks,
        // so they prove nothing about a line. Inline nodes are passed over too; the blocks that
        // hold them already cover their lines.
        if (nested || (type & CMARK_NODE_TYPE_MASK) != CMARK_NODE_TYPE_BLOCK) {
            continue;
        }
        for (int line = cmark_node_get_start_line(node) - 1; line < endLineOf(node); ++line) {
            // Guards the index into `covered` should a block's range reach outside the
            // container's.
            if (line >= first && line < last) {
                covered[static_cast<size_t>(line - first)] = true;
            }
        }
    }
    // Quote and list markers alone, task boxes included, hold no text.
    static const QRegularExpression markersOnly(QStringLiteral(
        R"(^(?:\s*(?:>|[-+*](?=\s|$)|\d{1,9}[.)](?=\s|$)|\[[ xX]\](?=\s|$)))*\s*$)"));
    // An uncovered line counts only if something is left beside its markers: "> - [ ]" is passed
    // over, while "> [a]: /x" makes the container one to keep as text.
    for (int line = first; line < last; ++line) {
        if (!covered[static_cast<size_t>(line - first)] &&
            !markersOnly.match(lines[line]).hasMatch()) {
            return true;
        }
    }
    return false;
}

}  // namespace

MarkdownElement MarkdownTreeReader::read(const QString &markdown) {
    // Has to come before the lookups below: until the extensions are registered they are not
    // found, and the loop would skip them without a word. Calling it for each read is harmless.
    cmark_gfm_core_extensions_ensure_registered();
    const int options = CMARK_OPT_SOURCEPOS;
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(options));
    for (const char *name : kExtensions) {
        if (cmark_syntax_extension *ext = cmark_find_syntax_extension(name)) {
            // Extensions take part only in what is parsed after they are attached, so this
            // precedes the feed.
            cmark_parser_attach_syntax_extension(parser.get(), ext);
        }
    }
    const QByteArray bytes = markdown.toUtf8();
    cmark_parser_feed(parser.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    // Ends the parse and hands over the document node, which is then ours to free.
    std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));

    // Line numbers as cmark counts them (1-based; "\r\n" and "\r" end lines too).
    QString normalized = markdown;
    // Pairs go first. Were "\r" replaced before them, "a\r\nb" would become three lines instead of
    // two, and every later line number would point at the wrong text.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    // Split from the same normalized text as `lines`, so one index means the same line in both.
    const SourceLines sourceLines = normalized.toUtf8().split('\n');

    MarkdownElement body = element(QStringLiteral("body"));
    int nextLine = 0;  // 0-based index of the first line not yet covered
    for (cmark_node *child = cmark_node_first_child(document.get()); child;
         child = cmark_node_next(child)) {
        const int start = cmark_node_get_start_line(child) - 1;
        // Runs before the block is added, so that raw text keeps its place in the source order.
        appendGap(lines, nextLine, start, body);
        const cmark_node_type type = cmark_node_get_type(child);
        // Only these two are checked, being the containers. A definition standing outside them is
        // on lines no block covers, and appendGap() picks it up.
        if ((type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_LIST) &&
            dropsText(child, lines)) {
            // Kept whole as text, as the lines between blocks are.
            const int end = std::min<int>(endLineOf(child), static_cast<int>(lines.size()));
            MarkdownElement raw = element(QStringLiteral("raw"));
            raw.text = lines.mid(start, end - start).join(QLatin1Char('\n'));
            body.children.append(raw);
            // Never moves backwards, so a line already accounted for is not added a second time as
            // a gap.
            nextLine = std::max(nextLine, end);
            continue;
        }
        MarkdownElement converted = convert(child, sourceLines);
        int end = cmark_node_get_end_line(child);
        if (converted.isElement(u"html")) {
            // cmark can leave an HTML block's end line short; its text says how far it went.
            const QString &html = converted.text;
            // With start 2 and the text "<p>\n</p>\n", two newlines give 4, the index after the
            // block. Without a final newline the last line is not counted by one, hence the added
            // 1.
            end = std::max<int>(end, start + html.count(u'\n') + (html.endsWith(u'\n') ? 0 : 1));
        }
        body.children.append(converted);
        nextLine = std::max(nextLine, end);
    }
    // Picks up the text after the last block, or all of it when the source has only definitions.
    // Empty input leaves the body without children.
    appendGap(lines, nextLine, static_cast<int>(lines.size()), body);
    return body;
}
