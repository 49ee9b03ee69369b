#include "core/markdown/markdown_inline_converter.h"

#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_syntax.h"
#include "core/markdown/markdown_writer.h"

#include <QSet>

#include <optional>

namespace {

void append(InlineText &out, StyledRun run) {
    if (run.text.isEmpty()) {
        return;
    }
    if (!out.isEmpty() && out.last().sameStyle(run)) {
        out.last().text += run.text;
        return;
    }
    out.append(std::move(run));
}

void convertInto(const MarkdownElement &node, const StyledRun &style, InlineText &out) {
    if (node.isText()) {
        StyledRun run = style;
        run.text = node.text;
        append(out, std::move(run));
        return;
    }
    StyledRun inner = style;
    const QString &tag = node.tag;
    if (tag == u"br") {
        inner.text = QString(QChar::LineSeparator);
        append(out, std::move(inner));
        return;
    }
    if (tag == u"input") {
        return;
    }
    if (tag == u"rawhtml" || tag == u"img") {
        // Raw markdown stays inside the emphasis around it: written before the markers it
        // could start a line as an HTML block.
        inner.raw = true;
        inner.code = false;
        inner.link.clear();
        inner.linkTitle.clear();
        inner.text = tag == u"img" ? MarkdownSyntax::image(node.attribute(QStringLiteral("alt")),
                                                           node.attribute(QStringLiteral("src")),
                                                           node.attribute(QStringLiteral("title")))
                                   : node.text;
        // Inside a link the raw markdown would lose its target; keep it as the link's text.
        if (!style.link.isEmpty()) {
            inner = style;
            inner.text = node.text.isEmpty() ? node.attribute(QStringLiteral("alt")) : node.text;
        }
        append(out, std::move(inner));
        return;
    }
    if (tag == u"a" && node.children.isEmpty()) {
        // A link without text has no run to carry its target: it stays raw markdown.
        inner.raw = true;
        inner.code = false;
        inner.text = QStringLiteral("[](") +
                     MarkdownSyntax::linkDestination(node.attribute(QStringLiteral("href")));
        const QString title = node.attribute(QStringLiteral("title"));
        if (!title.isEmpty()) {
            inner.text += u' ' + MarkdownSyntax::linkTitle(title);
        }
        inner.text += u')';
        append(out, std::move(inner));
        return;
    }
    if (tag == u"code") {
        inner.code = true;
        inner.text = node.textContent();
        append(out, std::move(inner));
        return;
    }
    if (tag == u"strong") {
        inner.bold = true;
    } else if (tag == u"em") {
        inner.italic = true;
    } else if (tag == u"del") {
        inner.strike = true;
    } else if (tag == u"a") {
        inner.link = node.attribute(QStringLiteral("href"));
        inner.linkTitle = node.attribute(QStringLiteral("title"));
    }
    for (const MarkdownElement &child : node.children) {
        convertInto(child, inner, out);
    }
}

// The runs that writing these gives back when read, or none where that is not one paragraph.
std::optional<InlineText> readBack(const InlineText &runs) {
    // Reading the written text converts runs too; that inner reading is not checked again.
    static thread_local bool checking = false;
    if (checking) {
        return runs;
    }
    checking = true;
    const MarkdownDocument reread = patchedMarkdownToDocument(MarkdownWriter::inlineMarkdown(runs));
    checking = false;
    if (reread.size() != 1 || reread[0].kind != BlockKind::paragraph) {
        return std::nullopt;
    }
    return reread[0].text;
}

// Whether writing the runs gives markdown that reads back as the same runs.
bool writable(const InlineText &runs) {
    return readBack(runs) == runs;
}

// The autolinker joins a text's nodes before it looks for an e-mail address, so no escape
// keeps an address in plain text from becoming a link when written; where the source kept
// it plain by splitting the text (a link without a target, emphasis given up), it is read
// as the link it would become.
InlineText withAddressLinks(const InlineText &runs) {
    const bool address = std::any_of(runs.cbegin(), runs.cend(), [](const StyledRun &run) {
        return !run.code && !run.raw && run.link.isEmpty() && run.text.contains(u'@');
    });
    if (!address) {
        return runs;
    }
    const std::optional<InlineText> linked = readBack(runs);
    if (!linked || linked == runs || plainText(*linked) != plainText(runs)) {
        return runs;
    }
    // Taken only where it differs by links the autolinker made, character by character.
    const auto styles = [](const InlineText &text) {
        QList<const StyledRun *> out;
        for (const StyledRun &run : text) {
            out.insert(out.size(), run.text.size(), &run);
        }
        return out;
    };
    const QList<const StyledRun *> was = styles(runs);
    const QList<const StyledRun *> now = styles(*linked);
    for (qsizetype i = 0; i < was.size(); ++i) {
        StyledRun unlinked = *now[i];
        const bool autolink = unlinked.link == unlinked.text ||
                              unlinked.link == QStringLiteral("mailto:") + unlinked.text;
        if (was[i]->link.isEmpty() && autolink && unlinked.linkTitle.isEmpty()) {
            unlinked.link.clear();
        }
        if (!unlinked.sameStyle(*was[i])) {
            return runs;
        }
    }
    return *linked;
}

// The runs as a paragraph's text that writing can give back.
InlineText paragraphText(const InlineText &runs) {
    // The white space opening a line after a hard break is not text: a lazy continuation
    // line keeps its indent there, and no written form can. After a soft break reading has
    // dropped the indent already, so what is left there is text.
    // Two line ends in a row, left by a link without a target, would be written as a blank
    // line and split the paragraph: the second is dropped.
    bool afterBreak = false;
    bool afterLineEnd = false;
    InlineText unindented;
    for (StyledRun run : runs) {
        if (run.code || run.raw) {
            afterBreak = afterLineEnd = false;
            append(unindented, std::move(run));
            continue;
        }
        QString text;
        for (QChar c : run.text) {
            if ((afterBreak && (c == u' ' || c == u'\t')) || (afterLineEnd && c == u'\n')) {
                continue;
            }
            afterBreak = c == QChar::LineSeparator;
            afterLineEnd = c == u'\n' || afterBreak;
            text += c;
        }
        run.text = text;
        append(unindented, std::move(run));
    }
    // Nor can the text open with a line break or end in white space, which reading drops
    // around a paragraph; they are left there by a link without a target, whose text stays
    // but not its brackets.
    trimPlainEdges(
        unindented, [](QChar c) { return c == u'\n' || c == QChar::LineSeparator; },
        [](QChar c) { return c.isSpace(); });
    return unindented;
}

// Emphasis may not be writable: the parser decides whether a marker opens or closes from
// the characters beside it, and an escape the writer needs (a "\~") can change that
// decision.
bool emphasisWritable(const InlineText &runs) {
    const bool emphasised = std::any_of(runs.cbegin(), runs.cend(), [](const StyledRun &run) {
        return run.bold || run.italic || run.strike;
    });
    return !emphasised || writable(runs);
}

}  // namespace

InlineText MarkdownInlineConverter::convert(const QList<MarkdownElement> &nodes) {
    InlineText runs;
    for (const MarkdownElement &node : nodes) {
        convertInto(node, StyledRun(), runs);
    }
    // Emphasis cannot begin or end with white space in markdown, so white space at the
    // edges of an emphasised run is held unemphasised: the one form writing can give back.
    InlineText out;
    for (const StyledRun &run : runs) {
        if (run.code || run.raw || !(run.bold || run.italic || run.strike)) {
            append(out, run);
            continue;
        }
        qsizetype lead = 0;
        qsizetype trail = run.text.size();
        while (lead < trail && run.text[lead].isSpace()) {
            ++lead;
        }
        while (trail > lead && run.text[trail - 1].isSpace()) {
            --trail;
        }
        StyledRun plain = run;
        plain.bold = plain.italic = plain.strike = false;
        StyledRun edge = plain;
        edge.text = run.text.left(lead);
        append(out, edge);
        StyledRun core = run;
        core.text = run.text.mid(lead, trail - lead);
        append(out, core);
        edge.text = run.text.mid(trail);
        append(out, edge);
    }
    out = paragraphText(out);
    InlineText kept = out;
    if (!emphasisWritable(out)) {
        // Emphasis that no markdown can give back is kept as plain text: the words stay,
        // only the style goes.
        kept.clear();
        for (StyledRun run : out) {
            run.bold = run.italic = run.strike = false;
            append(kept, std::move(run));
        }
    }
    // Raw markdown opening the text, without markers ahead of it, can read as a block of its
    // own (an HTML block, an image): then it is kept as text too.
    const bool rawFirst = !kept.isEmpty() && kept.first().raw && !kept.first().bold &&
                          !kept.first().italic && !kept.first().strike;
    if (!rawFirst || writable(kept)) {
        return withAddressLinks(kept);
    }
    InlineText text;
    for (StyledRun run : kept) {
        run.raw = false;
        append(text, std::move(run));
    }
    return withAddressLinks(text);
}

bool MarkdownInlineConverter::isInline(const MarkdownElement &node) {
    static const QSet<QString> kInline{
        QStringLiteral("em"),  QStringLiteral("strong"),  QStringLiteral("del"),
        QStringLiteral("a"),   QStringLiteral("code"),    QStringLiteral("br"),
        QStringLiteral("img"), QStringLiteral("rawhtml"), QStringLiteral("input")};
    return node.isText() || kInline.contains(node.tag);
}

QList<MarkdownElement> MarkdownInlineConverter::wrapInlineRuns(
    const QList<MarkdownElement> &nodes) {
    QList<MarkdownElement> out;
    MarkdownElement paragraph;
    paragraph.tag = QStringLiteral("p");
    for (const MarkdownElement &node : nodes) {
        if (isInline(node)) {
            paragraph.children.append(node);
            continue;
        }
        if (!paragraph.children.isEmpty()) {
            out.append(paragraph);
            paragraph.children.clear();
        }
        out.append(node);
    }
    if (!paragraph.children.isEmpty()) {
        out.append(paragraph);
    }
    return out;
}
