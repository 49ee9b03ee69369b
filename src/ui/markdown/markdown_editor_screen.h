#pragma once

#include "core/journal/document_memo_service.h"
#include "core/journal/memo.h"
#include "core/markdown/markdown_file_store.h"

#include <QWidget>

#include <functional>
#include <optional>

class BlockEditor;
class MemoCommands;
class PlatformPlugins;
class QLineEdit;
class QStackedLayout;

// A new document's text and title, handed back to whoever opened the editor to store.
struct NewDocument {
    QString mdContent;
    QString title;
};

// Edits a markdown document: a title field above the block editor. For a document memo,
// Save, close and leaving all write the file and replace the memo; a new document is
// handed back through `finished`. Export writes a copy where the user chooses.
class MarkdownEditorScreen : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<QString> filePath;  // absolute
        std::optional<Memo> editingMemo;
        std::function<void()> onClose;  // hosted in the side panel: called instead of leaving
        std::function<void(const Memo &)> onSaved;
    };

    // A document memo is saved through `commands`, which the application owns.
    MarkdownEditorScreen(Inputs inputs, MemoCommands &commands, PlatformPlugins &platform,
                         QWidget *parent = nullptr);
    ~MarkdownEditorScreen() override;

    // Opens the editor over the whole window of `over`; it deletes itself when it leaves.
    static MarkdownEditorScreen *pushFullWindow(QWidget *over, MemoCommands &commands,
                                                PlatformPlugins &platform, Inputs inputs);

    void save();
    void closeScreen();
    void exportDocument();

    BlockEditor *editor() const { return m_editor; }
    QLineEdit *titleField() const { return m_title; }
    const std::optional<Memo> &editingMemo() const { return m_editingMemo; }
    const QString &loadError() const { return m_loadError; }

Q_SIGNALS:
    // The screen left its route: with the new document when one was saved.
    void finished(const std::optional<NewDocument> &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initEditor();
    QString exportedMarkdown() const;
    QString trimmedTitle() const;
    QString documentPath() const;
    QFuture<Memo> performSave(const QString &fileText, const QString &title);
    void leave(const std::optional<NewDocument> &result);

    PlatformPlugins &m_platform;

    Inputs m_inputs;
    MarkdownFileStore m_files;
    DocumentMemoService m_documents;
    std::optional<Memo> m_editingMemo;
    QString m_loadError;
    bool m_loaded = false;
    bool m_savedOnClose = false;
    bool m_left = false;
    QLineEdit *m_title = nullptr;
    BlockEditor *m_editor = nullptr;
};
