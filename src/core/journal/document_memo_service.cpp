/*
 * Keeps a document's markdown file and its memo in step. The file is written first, so a write
 * that throws leaves the journal untouched; the memo text is then derived from the same file text
 * and title. A save builds a successor under a fresh id, tied to earlier versions by a shared
 * origin id.
 */
#include "core/journal/document_memo_service.h"

#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/markdown/markdown_document_text.h"
#include "core/markdown/markdown_file_store.h"
#include "core/platform/path_service.h"

DocumentMemoService::DocumentMemoService(const MarkdownFileStore &files, MemoCommands &commands)
    : m_files(files), m_commands(commands) {}

QFuture<Memo> DocumentMemoService::performSave(const Memo &memo, const QString &absolutePath,
                                               const QString &fileText,
                                               const QString &title) const {
    m_files.write(absolutePath, fileText);
    // A first version has no origin, so its own id serves: saving "a" gives "b" with origin "a",
    // and saving "b" gives "c", again with origin "a".
    const QString origin = memo.originId.value_or(memo.id);
    // getMemosForDate() returns a list of its own, so deleting from the journal does not disturb
    // the loop. `memo` itself is skipped, as its id goes to saveMemo() below.
    for (const Memo &other : m_commands.journal().getMemosForDate(memo.date.date())) {
        if (other.id != memo.id && other.originId.value_or(other.id) == origin) {
            m_commands.deleteMemo(other);
        }
    }
    const DateTime now = DateTime::now();
    Memo next(Memo::newId(), memo.date, memo.timestamp,
              MarkdownDocumentText::memoText(fileText, title), now);
    next.mdFilePath = memo.mdFilePath;
    next.originId = origin;
    next.quotedMemoId = memo.quotedMemoId;
    next.quotedMemoDate = memo.quotedMemoDate;
    next.quotedMemoPreview = memo.quotedMemoPreview;
    return m_commands.saveMemo(next, memo.id).then([next] { return next; });
}

QFuture<Memo> DocumentMemoService::createDocument(const QString &fileText, const QString &title,
                                                  const DateTime &day) const {
    // Made before the memo because the file name needs it too.
    const QString id = Memo::newId();
    const QString relative = PathService::kMarkdownDir + u'/' + id + QStringLiteral(".md");
    m_files.write(m_commands.journal().paths().basePath() + u'/' + relative, fileText);
    const DateTime now = DateTime::now();
    Memo memo(id, day, now, MarkdownDocumentText::memoText(fileText, title), now);
    memo.mdFilePath = relative;
    return m_commands.saveMemo(memo).then([memo] { return memo; });
}

QString DocumentMemoService::absolutePath(const Memo &memo) const {
    return m_commands.journal().paths().toAbsolute(memo.mdFilePath.value_or(QString()));
}
