#pragma once

#include <QString>

// The text rules of a document memo: how a document file splits into title and body, how
// the file text is built from them, the memo's short text, and the export file name.
class MarkdownDocumentText {
public:
    struct Split {
        QString title;
        QString body;
    };

    // A first non-empty line "#".."######", white space and text gives the title; that line
    // and a blank line right after it are left out of the body. Otherwise the title is
    // `defaultTitle` and the whole text is the body.
    static Split split(const QString &fileText, const QString &defaultTitle);
    // "# " + title, then a blank line and the body (leading white space removed) when there
    // is one; just "# " + title + "\n" otherwise.
    static QString fileText(const QString &title, const QString &bodyMarkdown);
    // The title, and when the file has further non-empty lines a line break and a preview of
    // them (heading marks removed, joined by spaces, stopping once past 100 characters); the
    // whole cut to 200 characters.
    static QString memoText(const QString &fileText, const QString &title);
    // The title with characters that file systems refuse replaced by "_", plus ".md".
    static QString exportFileName(const QString &title);

    static constexpr qsizetype kPreviewChars = 100;
    static constexpr qsizetype kMemoTextChars = 200;
};
