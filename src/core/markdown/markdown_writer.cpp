#include "core/markdown/markdown_writer.h"

#include "core/markdown/markdown_syntax.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString blocksMarkdown(const QList<MarkdownBlock> &blocks, bool tight);

QString indented(const QString &text, const QString &prefix, const QString &emptyPrefix) {
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        line = (line.isEmpty() ? emptyPrefix : prefix) + line;
    }
    return lines.join(u'\n');
}

// Emphasis markers in a fixed nesting order, outermost first.
struct Marker {
    bool StyledRun::*flag;
    const char16_t *text;
};
constexpr Marker kMarkers[] = {
    {&StyledRun::strike, u"~~"}, {&StyledRun::bold, u"**"}, {&StyledRun::italic, u"*"}};

// How inline text is written: in a table cell every pipe is escaped afterwards, the
// text's own included.
struct InlineContext {
    bool cell = false;
};

QString inlineMarkdownIn(const InlineText &runs, InlineContext context);

// `before`: what was written ahead of these runs in the same inline text.
QString styledRuns(const InlineText &runs, bool &lineStart, const QString &before,
                   InlineContext context) {
    const bool escapePipe = !context.cell;
    QString out;
    QList<int> open;  // indexes into kMarkers, outermost first
    QString pending;  // trailing white space of the last run, kept outside closing markers
    const auto closeFrom = [&](qsizetype depth) {
        while (open.size() > depth) {
            out += QString::fromUtf16(kMarkers[open.takeLast()].text);
        }
    };
    for (const StyledRun &run : runs) {
        qsizetype lead = 0;
        qsizetype trail = run.text.size();
        if (!run.code && !run.raw) {
            while (lead < trail && run.text[lead].isSpace()) {
                ++lead;
            }
            while (trail > lead && run.text[trail - 1].isSpace()) {
                --trail;
            }
        }
        // Keep the open markers that are still wanted, in order; close the rest.
        qsizetype keep = 0;
        while (keep < open.size() && run.*kMarkers[open[keep]].flag) {
            ++keep;
        }
        closeFrom(keep);
        if (lead == trail && !run.code && !run.raw) {
            // White space alone can open no marker.
            pending += MarkdownSyntax::escapeText(run.text, lineStart, escapePipe);
            continue;
        }
        out += pending + MarkdownSyntax::escapeText(run.text.left(lead), lineStart, escapePipe);
        pending.clear();
        for (int m = 0; m < 3; ++m) {
            if (run.*kMarkers[m].flag && !open.contains(m)) {
                out += QString::fromUtf16(kMarkers[m].text);
                open.append(m);
                lineStart = false;
            }
        }
        if (run.code) {
            out += MarkdownSyntax::codeSpan(run.text);
            lineStart = false;
        } else if (run.raw) {
            // Opening a line after a break, raw HTML could start an HTML block there;
            // indented by four it continues the paragraph, as it did when read.
            if (lineStart && (out.isEmpty() ? before : out).endsWith(u'\n')) {
                out += QStringLiteral("    ");
            }
            // So could a line of the raw HTML itself; reading drops the indent again.
            QString text = run.text;
            for (qsizetype i = text.indexOf(u'\n'); i >= 0 && i + 1 < text.size();
                 i = text.indexOf(u'\n', i + 1)) {
                text.insert(i + 1, QStringLiteral("    "));
            }
            out += text;
            lineStart = run.text.endsWith(u'\n');
        } else {
            out +=
                MarkdownSyntax::escapeText(run.text.mid(lead, trail - lead), lineStart, escapePipe);
            pending = MarkdownSyntax::escapeText(run.text.mid(trail), lineStart, escapePipe);
        }
    }
    closeFrom(0);
    return out + pending;
}

QString codeBlock(const MarkdownBlock &block) {
    QChar fenceChar = u'`';
    if (block.language.contains(u'`')) {
        fenceChar = u'~';
    }
    const QString fence(std::max(3, MarkdownSyntax::longestRun(block.code, fenceChar) + 1),
                        fenceChar);
    // The info string's entities and backslash escapes are decoded when read.
    QString language;
    for (QChar c : block.language) {
        if (c == u'&') {
            language += QStringLiteral("&amp;");
            continue;
        }
        if (c == u'\\') {
            language += u'\\';
        }
        language += c;
    }
    return fence + language + u'\n' + block.code + u'\n' + fence;
}

QString tableMarkdown(const MarkdownBlock &block) {
    const qsizetype columns = block.alignments.size();
    const auto row = [columns](const QList<InlineText> &cells) -> QString {
        QStringList texts;
        for (qsizetype c = 0; c < columns; ++c) {
            InlineText cell = c < cells.size() ? cells[c] : InlineText();
            for (StyledRun &run : cell) {
                run.text.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ');
            }
            // The table takes a pipe as a cell's end wherever it stands, even in code or a
            // link's target, unless it is escaped; the escape is removed before the cell's
            // own markdown is read.
            texts.append(
                inlineMarkdownIn(cell, {.cell = true}).replace(u'|', QStringLiteral("\\|")));
        }
        return QStringLiteral("| ") + texts.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    };
    QStringList lines;
    lines.append(row(block.rows.value(0)));
    QStringList rule;
    for (TableAlign a : block.alignments) {
        switch (a) {
            case TableAlign::left:
                rule.append(QStringLiteral(":---"));
                break;
            case TableAlign::center:
                rule.append(QStringLiteral(":---:"));
                break;
            case TableAlign::right:
                rule.append(QStringLiteral("---:"));
                break;
            case TableAlign::none:
                rule.append(QStringLiteral("---"));
                break;
        }
    }
    lines.append(QStringLiteral("| ") + rule.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
    for (qsizetype r = 1; r < block.rows.size(); ++r) {
        lines.append(row(block.rows[r]));
    }
    return lines.join(u'\n');
}

QString itemMarkdown(const MarkdownBlock &block, QChar marker) {
    QString head;
    switch (block.kind) {
        case BlockKind::numbered:
            head = QString::number(block.number) + marker + u' ';
            break;
        case BlockKind::todo:
            head = QString(marker) + (block.checked ? u" [x] " : u" [ ] ");
            break;
        default:
            head = QString(marker) + u' ';
            break;
    }
    const QString indent(block.kind == BlockKind::numbered ? head.size() : 2, u' ');
    const QString text = MarkdownWriter::inlineMarkdown(block.text);
    const BlockKind firstChild =
        block.children.isEmpty() ? BlockKind::paragraph : block.children.first().kind;
    if (text.isEmpty() && block.kind != BlockKind::todo && firstChild != BlockKind::paragraph &&
        firstChild != BlockKind::image && firstChild != BlockKind::divider &&
        firstChild != BlockKind::todo) {
        // An empty item cannot interrupt a paragraph, so what it holds starts on the
        // marker's line: under the text of the item above, the marker alone would read as
        // more of that text. Not where the line would read as a divider ("- - -"), nor for
        // a to-do, whose box is not read after another item's marker.
        static const QRegularExpression kDivider(QStringLiteral("^([-*_])( *\\1){2,} *$"));
        const QString nested =
            indented(blocksMarkdown(block.children, !block.loose), indent, QString());
        const QString line = head + nested.mid(indent.size());
        if (!kDivider.match(line.section(u'\n', 0, 0)).hasMatch()) {
            return line;
        }
    }
    QString out = text.isEmpty() && block.kind != BlockKind::todo
                      ? head.trimmed()
                      : head + indented(text, indent, QString()).mid(indent.size());
    if (!block.children.isEmpty()) {
        // An item may start with at most one blank line: without text, none may follow.
        const bool blankLine = block.loose && !text.isEmpty();
        out += (blankLine ? QStringLiteral("\n\n") : QStringLiteral("\n")) +
               indented(blocksMarkdown(block.children, !block.loose), indent, QString());
    }
    return out;
}

QString blockMarkdown(const MarkdownBlock &block, bool tight) {
    switch (block.kind) {
        case BlockKind::paragraph:
            return MarkdownWriter::inlineMarkdown(block.text);
        case BlockKind::heading: {
            InlineText text = block.text;
            for (StyledRun &run : text) {
                run.text.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ');
            }
            QString inlineText = MarkdownWriter::inlineMarkdown(text);
            // A closing run of "#" would be taken for the heading's closing sequence.
            if (inlineText.endsWith(u'#') && !inlineText.endsWith(QStringLiteral("\\#"))) {
                inlineText.insert(inlineText.size() - 1, u'\\');
            }
            const QString hashes(std::clamp(block.level, 1, 6), u'#');
            return inlineText.isEmpty() ? hashes : hashes + u' ' + inlineText;
        }
        case BlockKind::quote: {
            const QString inner = blocksMarkdown(block.children, false);
            return inner.isEmpty() ? QStringLiteral(">")
                                   : indented(inner, QStringLiteral("> "), QStringLiteral(">"));
        }
        case BlockKind::code:
            return codeBlock(block);
        case BlockKind::table:
            return tableMarkdown(block);
        case BlockKind::divider:
            // Under a line of text without a blank line (the text of a tight item, too), "---"
            // would make it a heading.
            return tight ? QStringLiteral("***") : QStringLiteral("---");
        case BlockKind::image:
            return MarkdownSyntax::image(block.alt, block.url, block.title);
        case BlockKind::raw:
            return block.code;
        case BlockKind::bulleted:
        case BlockKind::numbered:
        case BlockKind::todo:
            break;
    }
    return itemMarkdown(block, u'-');
}

bool numberedFamily(const MarkdownBlock &b) {
    return b.kind == BlockKind::numbered;
}

// Whether the block's markdown ends in a paragraph's text, which a following line would
// continue.
bool endsInText(const MarkdownBlock &block) {
    if (!block.children.isEmpty()) {
        return endsInText(block.children.last());
    }
    return block.kind == BlockKind::paragraph || block.kind == BlockKind::image ||
           (block.isListItem() && !block.text.isEmpty());
}

bool sameList(const MarkdownBlock &prev, const MarkdownBlock &next);

// Whether `block`, written after `prev` in a sequence of blocks, is parted from it by a
// blank line.
bool blankLineBetween(const MarkdownBlock &prev, const MarkdownBlock &block, bool tight) {
    // Right under text, even that of a list, the first line of a paragraph (an image, a
    // table) would continue it: a blank line ends the text. Only an item alone in its list,
    // without text, holds such blocks in a row and stays tight.
    const bool lazy =
        endsInText(prev) && (block.kind == BlockKind::paragraph || block.kind == BlockKind::image ||
                             block.kind == BlockKind::table);
    const bool apart = !tight || lazy;
    // Items of one list are apart as their list is loose; asked only where that differs, as
    // whether the list goes on looks into the items.
    if (block.loose == apart) {
        return apart;
    }
    return sameList(prev, block) ? block.loose : apart;
}

// A tight item without text whose blocks are parted by a blank line reads tight alone in
// its list, but beside other items the blank line makes the whole list loose.
bool standsAlone(const MarkdownBlock &item) {
    if (item.loose || !item.text.isEmpty()) {
        return false;
    }
    for (qsizetype i = 1; i < item.children.size(); ++i) {
        if (blankLineBetween(item.children[i - 1], item.children[i], true)) {
            return true;
        }
    }
    return false;
}

// Whether `next` continues the list that `prev` is in.
bool sameList(const MarkdownBlock &prev, const MarkdownBlock &next) {
    if (!prev.isListItem() || !next.isListItem() || numberedFamily(prev) != numberedFamily(next) ||
        prev.loose != next.loose || standsAlone(prev) || standsAlone(next)) {
        return false;
    }
    return !numberedFamily(next) || next.number == prev.number + 1;
}

QString blocksMarkdown(const QList<MarkdownBlock> &blocks, bool tight) {
    QString out;
    QChar bullet = u'-';
    QChar delimiter = u'.';
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const MarkdownBlock &block = blocks[i];
        if (i > 0) {
            const MarkdownBlock &prev = blocks[i - 1];
            const bool continues = sameList(prev, block);
            out += blankLineBetween(prev, block, tight) ? QStringLiteral("\n\n")
                                                        : QStringLiteral("\n");
            // Two lists in a row stay two lists: the second uses the other marker.
            if (!continues && prev.isListItem() && block.isListItem() &&
                numberedFamily(prev) == numberedFamily(block)) {
                if (numberedFamily(block)) {
                    delimiter = delimiter == u'.' ? u')' : u'.';
                } else {
                    bullet = bullet == u'-' ? u'*' : u'-';
                }
            }
            // So does a list kept as text: its marker is the text's first.
            if (prev.kind == BlockKind::raw && block.isListItem()) {
                static const QRegularExpression kListStart(
                    QStringLiteral(R"(^ {0,3}(?:([-+*])|\d{1,9}([.)]))(?:[ \t]|$))"));
                const QRegularExpressionMatch start = kListStart.match(prev.code);
                if (numberedFamily(block) && start.captured(2) == delimiter) {
                    delimiter = delimiter == u'.' ? u')' : u'.';
                } else if (!numberedFamily(block) && start.captured(1) == bullet) {
                    bullet = bullet == u'-' ? u'*' : u'-';
                }
            }
        }
        if (block.isListItem()) {
            out += itemMarkdown(block, numberedFamily(block) ? delimiter : bullet);
        } else {
            out += blockMarkdown(block, tight);
        }
    }
    return out;
}

}  // namespace

QString MarkdownWriter::write(const MarkdownDocument &blocks) {
    const QString body = blocksMarkdown(blocks, false);
    return body.isEmpty() ? body : body + u'\n';
}

QString MarkdownWriter::inlineMarkdown(const InlineText &runs) {
    return inlineMarkdownIn(runs, {});
}

namespace {

QString inlineMarkdownIn(const InlineText &runs, InlineContext context) {
    QString out;
    bool lineStart = true;
    qsizetype i = 0;
    while (i < runs.size()) {
        qsizetype end = i + 1;
        while (end < runs.size() && runs[end].link == runs[i].link &&
               runs[end].linkTitle == runs[i].linkTitle) {
            ++end;
        }
        const InlineText group = runs.mid(i, end - i);
        // No space, control character, "<" or ">" can be part of an autolink.
        static const QRegularExpression kAutolink(
            QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{1,31}:[^\\s\\x00-\\x1f\\x7f<>&\\\\]*$"));
        StyledRun plainLink;
        plainLink.text = plainLink.link = runs[i].link;
        if (group.size() == 1 && group.first() == plainLink &&
            kAutolink.match(plainLink.link).hasMatch()) {
            out += u'<' + plainLink.link + u'>';
            lineStart = false;
        } else if (runs[i].link.isEmpty()) {
            out += styledRuns(group, lineStart, out, context);
        } else {
            // A "!" just before the bracket would make the link an image.
            if (out.endsWith(u'!') && !out.endsWith(QStringLiteral("\\!"))) {
                out.insert(out.size() - 1, u'\\');
            }
            lineStart = false;
            out += u'[' + styledRuns(group, lineStart, out, context) + QStringLiteral("](") +
                   MarkdownSyntax::linkDestination(runs[i].link);
            if (!runs[i].linkTitle.isEmpty()) {
                out += u' ' + MarkdownSyntax::linkTitle(runs[i].linkTitle);
            }
            out += u')';
            lineStart = false;
        }
        i = end;
    }
    return out;
}

}  // namespace
