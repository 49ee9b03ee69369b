#include "core/markdown/markdown_syntax.h"

int MarkdownSyntax::longestRun(const QString &text, QChar c) {
    int longest = 0;
    int run = 0;
    for (QChar ch : text) {
        run = ch == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

QString MarkdownSyntax::escapeText(const QString &text, bool &lineStart, bool escapePipe) {
    static const QString kAlways = QStringLiteral("\\`*_[]<~|");
    static const QString kBlockOpeners = QStringLiteral("#>-+=");
    QString out;
    out.reserve(text.size() + 8);
    // While lineStart holds, the line so far is empty or ASCII digits only.
    bool lineEmpty = lineStart;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == QChar::LineSeparator) {
            out += c == u'\n' ? QStringLiteral("\n") : QStringLiteral("\\\n");
            lineStart = lineEmpty = true;
            continue;
        }
        bool escape = (kAlways.contains(c) && (escapePipe || c != u'|')) ||
                      (c == u'&' && i + 1 < text.size() &&
                       (text[i + 1].isLetterOrNumber() || text[i + 1] == u'#'));
        // Plain text that looks like a web or mail address would come back as a link.
        escape =
            escape || c == u'@' || (c == u':' && text.mid(i + 1, 2) == u"//") ||
            (c == u'.' && i >= 3 && text.mid(i - 3, 3).compare(u"www", Qt::CaseInsensitive) == 0);
        if (lineStart) {
            // "#", ">", "-", "+", "=" opening a line, or "12." / "3)", would start a block;
            // ":-" opening a line makes a table's delimiter row of the line above.
            escape = escape || (lineEmpty && kBlockOpeners.contains(c)) || c == u'.' || c == u')' ||
                     (lineEmpty && c == u':' && (i + 1 == text.size() || text[i + 1] == u'-'));
        }
        const bool lineEnds = i + 1 < text.size() && text[i + 1] == u'\n';
        if ((lineStart && lineEmpty) || lineEnds) {
            if (c == u' ' || c == u'\t') {
                // Reading drops white space opening or ending a line (two spaces ending it
                // make a break); as a character reference it stays.
                out += c == u' ' ? QStringLiteral("&#32;") : QStringLiteral("&#9;");
                continue;
            }
        }
        if (escape) {
            out += u'\\';
        }
        out += c;
        // A table's rows take a vertical tab or a form feed for white space: after white
        // space alone, "-" or ":-" would still make a delimiter row.
        if (lineEmpty && (c == u' ' || c == u'\t' || c == u'\v' || c == u'\f')) {
            continue;
        }
        lineEmpty = false;
        lineStart = lineStart && c.isDigit() && c.unicode() < 128;
    }
    return out;
}

QString MarkdownSyntax::linkDestination(const QString &url) {
    bool angle = url.isEmpty();
    for (QChar c : url) {
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            angle = true;
        }
    }
    // Entities are decoded before backslash escapes, so "&" is spelled as an entity.
    QString out;
    for (QChar c : url) {
        if (c == u'&') {
            out += QStringLiteral("&amp;");
            continue;
        }
        // A destination cannot span lines, except after a backslash, which is escaped here.
        if (c == u'\n' || c == u'\r') {
            out += c == u'\n' ? QStringLiteral("&#10;") : QStringLiteral("&#13;");
            continue;
        }
        if (c == u'\\' || c == u'<' || c == u'>' || (!angle && (c == u'(' || c == u')'))) {
            out += u'\\';
        }
        out += c;
    }
    if (angle) {
        return u'<' + out + u'>';
    }
    return out;
}

QString MarkdownSyntax::linkTitle(const QString &title) {
    QString out;
    for (QChar c : title) {
        if (c == u'&') {
            out += QStringLiteral("&amp;");
            continue;
        }
        // A title written on one line keeps the white space opening its lines, which reading
        // drops, and stays whole where the line it stands on cannot break (a heading).
        if (c == u'\n' || c == u'\r') {
            out += c == u'\n' ? QStringLiteral("&#10;") : QStringLiteral("&#13;");
            continue;
        }
        if (c == u'"' || c == u'\\') {
            out += u'\\';
        }
        out += c;
    }
    return u'"' + out + u'"';
}

QString MarkdownSyntax::image(const QString &alt, const QString &url, const QString &title) {
    bool lineStart = false;
    QString out = QStringLiteral("![") + escapeText(QString(alt).replace(u'\n', u' '), lineStart) +
                  QStringLiteral("](") + linkDestination(url);
    if (!title.isEmpty()) {
        out += u' ' + linkTitle(title);
    }
    return out + u')';
}

QString MarkdownSyntax::codeSpan(const QString &code) {
    QString text = code;
    text.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ');
    const QString fence(longestRun(text, u'`') + 1, u'`');
    const bool allSpaces = text.trimmed().isEmpty();
    const bool pad =
        !text.isEmpty() && (text.startsWith(u'`') || text.endsWith(u'`') ||
                            (!allSpaces && text.startsWith(u' ') && text.endsWith(u' ')));
    if (pad) {
        return fence + u' ' + text + u' ' + fence;
    }
    return fence + text + fence;
}
