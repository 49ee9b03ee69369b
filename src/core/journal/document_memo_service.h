#pragma once

#include "core/journal/memo.h"

#include <QFuture>
#include <QString>

class MarkdownFileStore;
class MemoCommands;

// Document memos: a memo whose text is the title and a preview of a markdown file under
// "md_files". Saving writes the file, then replaces the memo by a new version (new id,
// same origin) through the memo commands, which tell peers of the change.
class DocumentMemoService {
public:
    DocumentMemoService(const MarkdownFileStore &files, MemoCommands &commands);

    // Writes `fileText` to `absolutePath`, then stores the new version of `memo` and retires
    // `memo` and every other memo of its day with the same origin. Gives the new version.
    // Throws MarkdownFileError when the file cannot be written (nothing is stored then).
    QFuture<Memo> performSave(const Memo &memo, const QString &absolutePath,
                              const QString &fileText, const QString &title) const;
    // A new document memo filed under `day`: its file "md_files/<id>.md" holds `fileText`.
    QFuture<Memo> createDocument(const QString &fileText, const QString &title,
                                 const DateTime &day) const;
    // Where the file of a document memo lies. Throws PathError when its path leads out of
    // the data directory.
    QString absolutePath(const Memo &memo) const;

private:
    const MarkdownFileStore &m_files;
    MemoCommands &m_commands;
};
