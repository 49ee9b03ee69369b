#pragma once

#include <QString>

// Markdown spelling of text, link targets and images, escaped so that reading gives back
// exactly what was written.
class MarkdownSyntax {
public:
    // Plain text. `lineStart` says whether the text begins a line; it is updated to whether
    // the next text would.
    // `escapePipe` false: the caller escapes every pipe itself (a table cell's text).
    static QString escapeText(const QString &text, bool &lineStart, bool escapePipe = true);
    static QString linkDestination(const QString &url);
    static QString linkTitle(const QString &title);
    static QString image(const QString &alt, const QString &url, const QString &title);
    static QString codeSpan(const QString &code);
    // The longest run of `c` in `text`: a fence or code span must be longer.
    static int longestRun(const QString &text, QChar c);
};
