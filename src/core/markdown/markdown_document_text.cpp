/*
 * Converts between a document file's text and its title and body, and builds the memo text and
 * export name. split takes a heading of any level off the top, while fileText puts the title back
 * at level one, so a file opening with "## A" is rebuilt with "# A".
 */
#include "core/markdown/markdown_document_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Gives -1 when every line is blank; both callers depend on that value.
qsizetype firstNonEmptyLine(const QStringList &lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty()) {
            return i;
        }
    }
    return -1;
}

QString withoutLeadingSpace(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    return text.mid(i);
}

}  // namespace

MarkdownDocumentText::Split MarkdownDocumentText::split(const QString &fileText,
                                                        const QString &defaultTitle) {
    static const QRegularExpression kHeading(QStringLiteral("^#{1,6}\\s+(.+)$"));
    QStringList lines = fileText.split(u'\n');
    const qsizetype first = firstNonEmptyLine(lines);
    if (first < 0) {
        return {defaultTitle, fileText};
    }
    const QRegularExpressionMatch match = kHeading.match(lines[first].trimmed());
    if (!match.hasMatch()) {
        return {defaultTitle, fileText};
    }
    qsizetype drop = 1;
    if (first + 1 < lines.size() && lines[first + 1].trimmed().isEmpty()) {
        drop = 2;
    }
    // Blank lines ahead of the heading are still in the list here and go with the leading white
    // space: "\n# A\n\nB" is "\nB" after the removal and "B" as the body.
    lines.remove(first, drop);
    return {match.captured(1), withoutLeadingSpace(lines.join(u'\n'))};
}

QString MarkdownDocumentText::fileText(const QString &title, const QString &bodyMarkdown) {
    const QString body = withoutLeadingSpace(bodyMarkdown);
    if (body.isEmpty()) {
        return QStringLiteral("# ") + title + u'\n';
    }
    return QStringLiteral("# ") + title + QStringLiteral("\n\n") + body;
}

QString MarkdownDocumentText::memoText(const QString &fileText, const QString &title) {
    static const QRegularExpression kHeadingMarks(QStringLiteral("^#{1,6}\\s*"));
    const QStringList lines = fileText.split(u'\n');
    QString preview;
    // For blank text the index -1 makes i start at 0, and i > 0 ends the loop at once; otherwise i
    // starts on the line after the title.
    for (qsizetype i = firstNonEmptyLine(lines) + 1; i > 0 && i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        line.remove(kHeadingMarks);
        preview = preview.isEmpty() ? line : preview + u' ' + line;
        // The length is checked after a whole line is added, so one long line can overshoot; the
        // final cut bounds the result.
        if (preview.size() > kPreviewChars) {
            break;
        }
    }
    const QString text = preview.isEmpty() ? title : title + u'\n' + preview;
    return text.left(kMemoTextChars);
}

QString MarkdownDocumentText::exportFileName(const QString &title) {
    static const QRegularExpression kRefused(QStringLiteral("[/\\\\:*?\"<>|]"));
    return QString(title).replace(kRefused, QStringLiteral("_")) + QStringLiteral(".md");
}
