/*
 * Exercises reading markdown into a MarkdownDocument and writing it back with MarkdownWriter. Most
 * tests go through read(), while two build MarkdownElement trees by hand and call a block parser
 * directly, for input that is easier to state as a tree. The check shared by the parameterised
 * suites and the corpus test is expectStable, which asks for an unchanged document and unchanged
 * text after one write. It never compares the input with the output, so exact written forms are
 * pinned by the separate tests that spell them out.
 */
#include "core/markdown/markdown_code_block_parser_v2.h"
#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_standard_parser.h"
#include "core/markdown/markdown_todo_list_parser_fixed.h"
#include "core/markdown/markdown_writer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

MarkdownDocument read(const QString &markdown) {
    return patchedMarkdownToDocument(markdown);
}

// Reading what writing gave must give the same document back.
void expectStable(const QString &markdown) {
    // The written text may differ from the input, since the writer has one form for several
    // spellings: an indented code block comes back fenced. Only the documents on both sides of the
    // write are compared.
    const MarkdownDocument first = read(markdown);
    const QString written = MarkdownWriter::write(first);
    EXPECT_EQ(read(written), first) << "input:\n"
                                    << markdown.toStdString() << "\nwritten:\n"
                                    << written.toStdString();
    // The first write may normalise, but a second must change nothing, or a file would drift a
    // little with each save.
    EXPECT_EQ(MarkdownWriter::write(read(written)), written);
}

// Sets tag, children and attributes and leaves the text at its default; text goes in as child
// nodes made by text().
MarkdownElement element(const QString &tag, QList<MarkdownElement> children = {},
                        QMap<QString, QString> attributes = {}) {
    MarkdownElement e;
    e.tag = tag;
    e.children = std::move(children);
    e.attributes = std::move(attributes);
    return e;
}

// A text node is an element whose tag stays unset.
MarkdownElement text(const QString &t) {
    MarkdownElement e;
    e.text = t;
    return e;
}

// The name ends up in the test's name, where gtest allows only letters, digits and underscores,
// and it must be unique in the suite. The language is empty when the block names none.
struct CodeCase {
    const char *name;
    const char *markdown;
    const char *language;
    const char *code;
    const char *written;
};

class CodeBlockTest : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeBlockTest, readsLanguageAndTextAndWritesFence) {
    const CodeCase &c = GetParam();
    const MarkdownDocument doc = read(QString::fromUtf8(c.markdown));
    // An ASSERT, because the lines below index the first block and must not run on an empty
    // document.
    ASSERT_EQ(doc.size(), 1);
    EXPECT_EQ(doc[0].kind, BlockKind::code);
    EXPECT_EQ(doc[0].language, QString::fromUtf8(c.language));
    EXPECT_EQ(doc[0].code, QString::fromUtf8(c.code));
    EXPECT_EQ(MarkdownWriter::write(doc), QString::fromUtf8(c.written));
    expectStable(QString::fromUtf8(c.markdown));
}

// One newline before the closing fence belongs to the fence and the rest to the code: "a\n\n"
// reads as "a\n". Empty code is therefore written with a blank line between the fences, which
// reads back as empty. The fence grows past any backticks inside, so code holding three gets four
// around it. The info string is cut at its first white space, a vertical tab included, so "b\v c"
// gives "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeBlockTest,
    testing::Values(
        CodeCase{"withLanguage", "```python\nprint(1)\n```\n", "python", "print(1)",
                 "```python\nprint(1)\n```\n"},
        CodeCase{"withoutLanguage", "```\na\n```\n", "", "a", "```\na\n```\n"},
        CodeCase{"indented", "    x = 1\n    y = 2\n", "", "x = 1\ny = 2",
                 "```\nx = 1\ny = 2\n```\n"},
        CodeCase{"twoTrailingNewlines", "```\na\n\n```\n", "", "a\n", "```\na\n\n```\n"},
        CodeCase{"empty", "```sh\n```\n", "sh", "", "```sh\n\n```\n"},
        CodeCase{"fenceInside", "````\n```\n````\n", "", "```", "````\n```\n````\n"},
        CodeCase{"languageEndingInWhiteSpace", "~~~b\v c\nx\n~~~\n", "b", "x", "```b\nx\n```\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Built by hand so that the class is a bare "python". The class must not be taken for a language
// as it stands, and the one trailing newline of "x\n" is still dropped.
TEST(CodeBlockParserTest, classWithoutLanguagePrefixGivesNoLanguage) {
    const MarkdownCodeBlockParserV2 parser;
    const MarkdownElement pre = element(
        QStringLiteral("pre"), {element(QStringLiteral("code"), {text(QStringLiteral("x\n"))},
                                        {{QStringLiteral("class"), QStringLiteral("python")}})});
    // The parser list holds plain pointers to locals, which outlive the call.
    const QList<MarkdownBlock> blocks = parser.parse(pre, {&parser}, ListType::unknown);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].language, QString());
    EXPECT_EQ(blocks[0].code, QStringLiteral("x"));
    // A "pre" without a "code" child gives no block at all, rather than an empty code block.
    EXPECT_TRUE(
        parser.parse(element(QStringLiteral("pre")), {&parser}, ListType::unknown).isEmpty());
}

TEST(TodoListTest, tightAndLooseItemsReadWithNestingAndWriteTheirForm) {
    const MarkdownDocument tight = read(QStringLiteral("- [ ] a *b*\n- [x] c\n  - [ ] d\n"));
    ASSERT_EQ(tight.size(), 2);
    EXPECT_EQ(tight[0].kind, BlockKind::todo);
    EXPECT_FALSE(tight[0].checked);
    // plainText joins the pieces of a text and drops their styles, so "a " and the italic "b" come
    // out as "a b". The next check looks at the last piece for the style.
    EXPECT_EQ(plainText(tight[0].text), QStringLiteral("a b"));
    EXPECT_TRUE(tight[0].text.last().italic);
    EXPECT_TRUE(tight[1].checked);
    ASSERT_EQ(tight[1].children.size(), 1);
    EXPECT_EQ(tight[1].children[0].kind, BlockKind::todo);
    EXPECT_EQ(MarkdownWriter::write(tight), QStringLiteral("- [ ] a *b*\n- [x] c\n  - [ ] d\n"));

    // The blank lines make this list loose. The first paragraph, "a", becomes the item's own text,
    // and what follows it in the item becomes children in source order.
    const QString looseText = QStringLiteral("- [x] a\n\n  more\n\n  - b\n\n- [ ] c\n");
    const MarkdownDocument loose = read(looseText);
    ASSERT_EQ(loose.size(), 2);
    EXPECT_TRUE(loose[0].loose);
    EXPECT_EQ(loose[0].kind, BlockKind::todo);
    // The further paragraph stays, ahead of the nested list.
    ASSERT_EQ(loose[0].children.size(), 2);
    EXPECT_EQ(loose[0].children[0].kind, BlockKind::paragraph);
    EXPECT_EQ(loose[0].children[1].kind, BlockKind::bulleted);
    // Byte for byte the input: the blank lines between items and ahead of the nested list come
    // back, as does the indentation of the second paragraph.
    EXPECT_EQ(MarkdownWriter::write(loose), looseText);

    const MarkdownDocument plain = read(QStringLiteral("- plain\n"));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].kind, BlockKind::bulleted);
}

// The box is the brackets after the marker: "[x]" later on the line leaves it open.
TEST(TodoListTest, checkedOnlyByItsOwnBox) {
    // Each unchecked item carries an "[x]" further on, one inside a code span after something that
    // looks like a tag, and one in plain text of a nested item under a checked parent. A search
    // through the whole item would wrongly tick both.
    const QString markdown =
        QStringLiteral("- [ ] `<span> - [x]`\n- [X] done\n  - [ ] see [x] later\n");
    const MarkdownDocument doc = read(markdown);
    ASSERT_EQ(doc.size(), 2);
    EXPECT_FALSE(doc[0].checked);
    EXPECT_TRUE(doc[1].checked);
    ASSERT_EQ(doc[1].children.size(), 1);
    EXPECT_FALSE(doc[1].children[0].checked);
    // The capital "[X]" is written as "[x]". Brackets in plain text are escaped, while those in
    // the code span stay as they are, since a backslash there would become part of the code.
    EXPECT_EQ(MarkdownWriter::write(doc),
              QStringLiteral("- [ ] `<span> - [x]`\n- [x] done\n  - [ ] see \\[x\\] later\n"));
}

TEST(TodoListTest, itemWithoutCheckboxReadsUncheckedWithAllItsText) {
    const MarkdownTodoListParserFixed todo;
    const MarkdownStandardParser standard;
    // The class marks the item as a task, but there is no checkbox element among the children.
    // With no box to skip, the parser must not drop the first child as if it were one.
    const MarkdownElement li =
        element(QStringLiteral("li"),
                {text(QStringLiteral("a ")),
                 element(QStringLiteral("strong"), {text(QStringLiteral("b"))})},
                {{QStringLiteral("class"), QStringLiteral("task-list-item")}});
    const QList<MarkdownBlock> blocks = todo.parse(li, {&todo, &standard}, ListType::bulleted);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].kind, BlockKind::todo);
    EXPECT_FALSE(blocks[0].checked);
    EXPECT_EQ(plainText(blocks[0].text), QStringLiteral("a b"));
    EXPECT_TRUE(blocks[0].text.last().bold);
}

TEST(TableTest, readsCellsAndAlignmentsAndWritesPipeTable) {
    // Already in the writer's own form, so the output can be compared with it whole. The body row
    // holds an escaped pipe, which must not split its cell, and an empty last cell.
    const QString markdown =
        QStringLiteral("| a | **b** | c |\n| :--- | :---: | ---: |\n| 1 | x \\| y |  |\n");
    const MarkdownDocument doc = read(markdown);
    ASSERT_EQ(doc.size(), 1);
    EXPECT_EQ(doc[0].kind, BlockKind::table);
    EXPECT_EQ(doc[0].alignments,
              (QList<TableAlign>{TableAlign::left, TableAlign::center, TableAlign::right}));
    // The header counts as row 0 and the delimiter line as no row, so three lines give two rows
    // and rows[1] is the body.
    ASSERT_EQ(doc[0].rows.size(), 2);
    EXPECT_EQ(plainText(doc[0].rows[1][1]), QStringLiteral("x | y"));
    EXPECT_EQ(MarkdownWriter::write(doc), markdown);
}

// A pipe ends a cell wherever it stands unless escaped, inside code and link targets too.
TEST(TableTest, pipesInCodeAndLinksStayInTheirCell) {
    // After C++ unescaping, each pipe inside a cell has one backslash before it. The last row's
    // code span holds two backslashes and no pipe, so it checks that unescaping pipes leaves other
    // backslashes alone.
    const QString markdown = QStringLiteral(
        "| `a\\|b` | <https://x.org/a\\|b> | [l](u\\|v) |\n| --- | --- | --- |\n| `\\\\` |  |  "
        "|\n");
    const MarkdownDocument doc = read(markdown);
    ASSERT_EQ(doc.size(), 1);
    ASSERT_EQ(doc[0].rows.size(), 2);
    ASSERT_EQ(doc[0].rows[0].size(), 3);
    // value(0) gives a default entry for an empty cell, so a misread cell fails the comparison
    // instead of indexing out of range.
    EXPECT_EQ(doc[0].rows[0][0].value(0).text, QStringLiteral("a|b"));
    EXPECT_EQ(doc[0].rows[0][1].value(0).link, QStringLiteral("https://x.org/a|b"));
    EXPECT_EQ(doc[0].rows[0][2].value(0).link, QStringLiteral("u|v"));
    EXPECT_EQ(doc[0].rows[1][0].value(0).text, QStringLiteral("\\\\"));  // code keeps both
    EXPECT_EQ(MarkdownWriter::write(doc), markdown);
}

// The plain TEST(RoundTripTest, ...) cases below do not use this fixture. Parameterised tests are
// registered with their prefix, as in Snippets/RoundTripTest, so the two kinds do not clash.
class RoundTripTest : public testing::TestWithParam<const char *> {};

TEST_P(RoundTripTest, readWriteReadGivesTheSameDocument) {
    expectStable(QString::fromUtf8(GetParam()));
}

// No name generator is given, so the tests are numbered by position, and inserting a snippet
// renumbers those after it. The snippets state no expected form; a failure prints the input and
// the written text.
INSTANTIATE_TEST_SUITE_P(
    Snippets, RoundTripTest,
    testing::Values(
        "Plain *it* **bold** ***both*** ~~gone~~ `co`de` [l](http://a.b) end.", "a **b *c* d** e",
        "# H1\n\n###### H6 ends with #", "1. one\n2. two\n\n1) again\n2) list",
        "- a\n- b\n\n* c\n\n  d", "> q\n> > nested\n\n> - item", "---\n\n![alt](x.png \"t\")",
        "<div>\nraw\n</div>\n\n[ref]: http://x \"t\"\n\n[a][ref]",
        "10. ten\n\n2024. not\\\n# not a heading", "line\\\nbreak and\nsoft",
        "- \n  ```\n  code in item\n  ```", "\\- not a list\n\\+ neither",
        "www.example.com and <https://x.org/a_b>", "a <b>html</b> &copy; \\&amp;",
        "(*</div>a ```\t<div>*", "\\![not an image](u)", "- a\n\n-\n  ```\n  x\n  ```",
        "a *b <kbd>c</kbd> d* e", "_<![CDATA[x]]>*a*_", "*a\nb*\n---", "[<i\nclass=a>\n-",
        "d**~~mailto:a@b.c</b><kbd><https://x.org>xx**", "1**~~https://x.org~&<br/>*a*d**|**1.",
        "</a>**c~~~**c1\n\n<a:b><a@b.c>[~",
        "b cwww.a.b_c.d*~~b*)<a:b><!-- c --></kbd>***~|<mailto:a@b.c></kbd>",
        "d**<i\nclass=a># `*a<a href=\"u\"><https://a.b/\\*>*<https://a.b/\\*>", "a\n    <?x?> b",
        "a  \n    <div>b", "| [l](<u v>)<img src=x>~foo@bar.baz_https://x.org/a_b_\\| a |\n| --- |",
        "a  \nb\n---", "a|b\n\v-", "# \v#", "| *\va*b~ |\n| - |", "- a\n  1. 1. c",
        "1. [ ] a\n\n2. b", "- 2. c\n\n  x\n\n  y", "- a\n- *\n  x", "- [](u) a\n  1. b",
        "[r]: u\n</aiv>", "[ ![i]]() a", "- a\n  ***", "*<?x?>a~*b", "~~~a\\\\\\&amp;b\nx\n~~~",
        "> ![a](u \"t\n  x\")", "[](u \"a\nb\")\n===", "[a]()@b.com", "*b@*0.F**", "[l](<\\\np>)"));

// White space opening or ending a line of text or raw HTML, which reading drops or takes for
// a break.
INSTANTIATE_TEST_SUITE_P(LineEdges, RoundTripTest,
                         testing::Values("*<?  \n?>a~*b", "*<?\t\n?>a~*b", "a\n&#32; b &#32;\nc",
                                         "- <d\n k>", "- a <?\n ?>", "a <?x\n    <?y?> b",
                                         "![a\nb](u)", "_\n[\r]())", "a\n*&#32;b*", "a\\\n*&#32;b*",
                                         "[\n]() x", "x [\n]()", "[x ]()"));

// Whether a list reads tight can hang on its other items: an item without text whose blocks
// are parted by a blank line reads tight only alone in its list.
INSTANTIATE_TEST_SUITE_P(ListLooseness, RoundTripTest,
                         testing::Values("-\n* > b\n\n  c", "1. a\n2) - b\n\n   c\n3. d"));

// Raw HTML stays inside the emphasis around it: written ahead of the markers, a line
// starting with it would read as an HTML block.
TEST(RoundTripTest, rawHtmlKeepsItsEmphasis) {
    const MarkdownDocument doc = read(QStringLiteral("**<?x?>a** and *<kbd>k</kbd>*\n"));
    ASSERT_EQ(doc.size(), 1);
    // The raw tag and the "a" after it are separate pieces, both under the same bold. The first
    // therefore carries two flags at once, raw and bold.
    ASSERT_GE(doc[0].text.size(), 2);
    EXPECT_TRUE(doc[0].text[0].raw);
    EXPECT_TRUE(doc[0].text[0].bold);
    EXPECT_EQ(MarkdownWriter::write(doc), QStringLiteral("**<?x?>a** and *<kbd>k</kbd>*\n"));
}

// Beside a "~" the parser opens or closes emphasis only while the "~" is unescaped, and
// the writer must escape it: such emphasis is kept as plain text, every character kept.
TEST(RoundTripTest, emphasisNoMarkdownCanGiveBackIsKeptAsPlainText) {
    const MarkdownDocument doc = read(QStringLiteral("**c~**c1 and a*~b*c\n"));
    ASSERT_EQ(doc.size(), 1);
    // With the emphasis given up, no style differs along the line, so the text must be merged into
    // a single piece.
    ASSERT_EQ(doc[0].text.size(), 1);
    EXPECT_FALSE(doc[0].text[0].bold || doc[0].text[0].italic);
    EXPECT_EQ(plainText(doc[0].text), QStringLiteral("c~c1 and a~bc"));
    EXPECT_EQ(MarkdownWriter::write(doc), QStringLiteral("c\\~c1 and a\\~bc\n"));
    expectStable(QStringLiteral("**c~**c1 and a*~b*c\n"));

    // Without its markers, raw HTML opening the paragraph would start an HTML block: it is
    // kept as text.
    const MarkdownDocument raw = read(QStringLiteral("*<?x?>a~*b\n"));
    ASSERT_EQ(raw.size(), 1);
    ASSERT_EQ(raw[0].text.size(), 1);
    EXPECT_FALSE(raw[0].text[0].raw);
    // Both the "<" and the "~" are escaped, so reading this again gives the same plain text and
    // neither a tag nor emphasis.
    EXPECT_EQ(MarkdownWriter::write(raw), QStringLiteral("\\<?x?>a\\~b\n"));
}

TEST(RoundTripTest, linkTitlesAreKept) {
    // The second title stands in single quotes and is written with double ones; the parentheses in
    // the first need no escape.
    const QString markdown =
        QStringLiteral("See [the \"guide\"](https://x.org/a \"Its (title)\") and [b](c 'd').\n");
    const MarkdownDocument doc = read(markdown);
    ASSERT_EQ(doc.size(), 1);
    // Piece 0 is the "See " ahead of the link.
    EXPECT_EQ(doc[0].text[1].linkTitle, QStringLiteral("Its (title)"));
    EXPECT_EQ(
        MarkdownWriter::write(doc),
        QStringLiteral("See [the \"guide\"](https://x.org/a \"Its (title)\") and [b](c \"d\").\n"));
}

TEST(RoundTripTest, contentTheModelCannotHoldIsKeptAsText) {
    const QString markdown = QStringLiteral(
        "<!-- note -->\n\n[unused]: https://example.com \"t\"\n\nText <kbd>x</kbd> [](u \"v\")\n");
    // Checks only that each fragment survives: a comment, a definition nothing refers to, inline
    // HTML, and a link without text to hang its target on. The layout around them is left open.
    const QString written = MarkdownWriter::write(read(markdown));
    EXPECT_TRUE(written.contains(QStringLiteral("<!-- note -->")));
    EXPECT_TRUE(written.contains(QStringLiteral("[unused]: https://example.com \"t\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("<kbd>x</kbd>")));
    EXPECT_TRUE(written.contains(QStringLiteral("[](u \"v\")")));
}

// A reference definition inside a quote or list item leaves no block behind: the quote or
// list is kept whole as text, while quotes and lists without one read as before.
TEST(RoundTripTest, referenceDefinitionsInsideContainersAreKept) {
    // One definition is enough to turn the whole container into text, even in the second item of a
    // list whose first is ordinary. The last two cases hold near misses, such as empty items,
    // nested quotes, code and HTML, which must still read as structure.
    const struct {
        const char *markdown;
        bool keptAsText;
    } cases[] = {
        {"> [r]:\n  x", true},
        {"> a\n>\n> [r]: http://x \"t\"", true},
        {"- a\n- [r]: u\n\n  b", true},
        {"1. [r]: u", true},
        {"> a\n> > b\n>\n> - c\n> -\n>   d", false},
        {"- a\n\n  ```\n  x\n  ```\n- <div>\n  y\n  </div>\n-\n  * * *", false},
    };
    for (const auto &c : cases) {
        const QString markdown = QString::fromUtf8(c.markdown);
        const MarkdownDocument doc = read(markdown);
        ASSERT_FALSE(doc.isEmpty()) << c.markdown;
        EXPECT_EQ(doc[0].kind == BlockKind::raw, c.keptAsText) << c.markdown;
        if (c.keptAsText) {
            // The raw block holds the source exactly, markers and indentation included; the inputs
            // end without a newline, and so does the code.
            EXPECT_EQ(doc[0].code, markdown) << c.markdown;
        }
        expectStable(markdown);
    }
}

// The project's own markdown (README, architecture notes) and the edge cases beside this
// test stay the same document through a read-write-read, and writing is a fixed point.
TEST(CorpusTest, everyFileIsStable) {
    // The macros must expand to string literals, since they are joined to the path at compile
    // time.
    QStringList files{QStringLiteral(TARNO_SOURCE_DIR "/README.md"),
                      QStringLiteral(TARNO_SOURCE_DIR "/docs/architecture.md")};
    const QDir corpus(QStringLiteral(TARNO_MARKDOWN_CORPUS));
    for (const QString &name : corpus.entryList({QStringLiteral("*.md")}, QDir::Files)) {
        files.append(corpus.filePath(name));
    }
    // The two fixed files plus at least two from the corpus. A wrong corpus directory lists
    // nothing, and without this check the loop would pass having tested almost nothing.
    ASSERT_GE(files.size(), 4);
    for (const QString &path : files) {
        // Names the file in any failure raised inside expectStable, which knows only the text.
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        expectStable(QString::fromUtf8(file.readAll()));
    }
}

}  // namespace
