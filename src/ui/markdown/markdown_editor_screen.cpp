/*
 * Builds a title field and block editor from a markdown file, then turns them back into file text
 * for saving, closing, exporting or destruction. Text flows from the file store through a split
 * into title and body, and returns through the writer joined with the trimmed title. A load that
 * succeeds sets `m_loaded`, which guards the paths that read the two widgets. Saves run as
 * futures, so handlers that may outlast the screen hold copies instead of members. Closing marks
 * its save as made, which keeps the destructor from saving again.
 */
#include "ui/markdown/markdown_editor_screen.h"

#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/markdown/markdown_document_text.h"
#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_writer.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/platform_plugins.h"
#include "ui/common/transient_notice.h"
#include "ui/markdown/block_editor.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcMarkdownEditor, "tarno.markdown.editor")

constexpr int kNoticeMs = 1000;

QToolButton *toolButton(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Members are initialised in declaration order: `m_inputs` takes over the argument first, so
// `m_editingMemo` must copy from the member and not from the moved-from parameter, and `m_files`
// exists before `m_documents` is given it.
MarkdownEditorScreen::MarkdownEditorScreen(Inputs inputs, MemoCommands &commands,
                                           PlatformPlugins &platform, QWidget *parent)
    : QWidget(parent),
      m_platform(platform),
      m_inputs(std::move(inputs)),
      m_documents(m_files, commands),
      m_editingMemo(m_inputs.editingMemo) {
    setObjectName(QStringLiteral("markdownEditorScreen"));
    // A child widget does not paint its own background by default; when laid over a whole window,
    // the content beneath would show through.
    setAutoFillBackground(true);
    initEditor();
}

// The child widgets are deleted by the base class destructor, after this body, so the title and
// the blocks can still be read here.
MarkdownEditorScreen::~MarkdownEditorScreen() {
    // After a failed load `m_title` and `m_editor` are null, so the check on `m_loaded` must come
    // before anything that reads them.
    if (m_savedOnClose || !m_loaded || !m_editingMemo) {
        return;
    }
    // Leaving without the close button still keeps what was typed: saved silently.
    QString title = trimmedTitle();
    if (title.isEmpty()) {
        // A cleared title falls back to the first line of the memo's content: with content
        // "Plan\nbody" the title becomes "Plan".
        title = m_editingMemo->content.section(u'\n', 0, 0);
    }
    // The save can finish after this object is gone, so the handler owns a copy of the callback
    // and runs in the context of the application object.
    const std::function<void(const Memo &)> onSaved = m_inputs.onSaved;
    // An exception leaving a destructor ends the program. This outer block catches what is thrown
    // while the save is being started; the one inside the handler catches a failure carried by the
    // future.
    try {
        whenFinished(performSave(MarkdownDocumentText::fileText(title, exportedMarkdown()), title),
                     qApp, [onSaved](QFuture<Memo> saved) {
                         try {
                             // `result()` rethrows an exception stored in the future, which is how
                             // a failed save reaches the catch below.
                             const Memo memo = saved.result();
                             if (onSaved) {
                                 onSaved(memo);
                             }
                         } catch (const std::exception &e) {
                             qCWarning(lcMarkdownEditor).noquote()
                                 << "[MarkdownEditorScreen] saving on leaving failed:" << e.what();
                         }
                     });
    } catch (const std::exception &e) {
        qCWarning(lcMarkdownEditor).noquote()
            << "[MarkdownEditorScreen] saving on leaving failed:" << e.what();
    }
}

MarkdownEditorScreen *MarkdownEditorScreen::pushFullWindow(QWidget *over, MemoCommands &commands,
                                                           PlatformPlugins &platform,
                                                           Inputs inputs) {
    QWidget *window = over->window();
    auto *screen = new MarkdownEditorScreen(std::move(inputs), commands, platform, window);
    screen->setGeometry(window->rect());
    // The window's layout does not manage this overlay, so the screen watches the window and
    // follows its size itself. Qt drops the filter when the screen is destroyed.
    window->installEventFilter(screen);
    screen->show();
    screen->raise();
    screen->setFocus();
    return screen;
}

bool MarkdownEditorScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The resize is observed and not consumed, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void MarkdownEditorScreen::initEditor() {
    const AppLocalizations &texts = AppLocalizations::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 0);
    auto *bar = new QHBoxLayout;
    // The close button is added before the file is read, so that a screen showing a load error can
    // still be left.
    QToolButton *close = toolButton(QStringLiteral("✕"), QStringLiteral("markdownClose"), this);
    connect(close, &QToolButton::clicked, this, &MarkdownEditorScreen::closeScreen);
    bar->addWidget(close);
    column->addLayout(bar);

    std::optional<QString> text;
    try {
        if (m_inputs.filePath) {
            text = m_files.read(*m_inputs.filePath);
        }
    } catch (const std::exception &e) {
        m_loadError = QString::fromUtf8(e.what());
        auto *error = new QLabel(m_loadError, this);
        error->setObjectName(QStringLiteral("markdownLoadError"));
        error->setStyleSheet(QStringLiteral("color: #d32f2f"));
        column->addWidget(error, 1, Qt::AlignCenter);
        // Returning here leaves `m_loaded` false and the title and editor null; save and export
        // then do nothing, and closing skips its save.
        return;
    }
    // Without a file path nothing was read and an empty string is split, so the setup below is the
    // same with or without a file.
    const MarkdownDocumentText::Split split =
        MarkdownDocumentText::split(text.value_or(QString()), texts.markdownDocument());

    m_title = new QLineEdit(split.title, this);
    m_title->setObjectName(QStringLiteral("markdownTitle"));
    m_title->setPlaceholderText(texts.markdownDocument());
    m_title->setFrame(false);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    bar->addWidget(m_title, 1);
    QToolButton *exportButton =
        toolButton(QStringLiteral("⤓"), QStringLiteral("markdownExport"), this);
    exportButton->setToolTip(texts.markdownExport());
    connect(exportButton, &QToolButton::clicked, this, &MarkdownEditorScreen::exportDocument);
    bar->addWidget(exportButton);
    auto *saveButton = new QPushButton(texts.markdownSave(), this);
    saveButton->setObjectName(QStringLiteral("markdownSave"));
    saveButton->setFlat(true);
    connect(saveButton, &QPushButton::clicked, this, &MarkdownEditorScreen::save);
    bar->addWidget(saveButton);

    m_editor = new BlockEditor(this);
    m_editor->setPlaceholderText(QStringLiteral("/"));
    // `documentPath()` needs a file path or a memo; a new document has neither, and so gets no
    // folder.
    if (m_inputs.filePath || m_editingMemo) {
        // The folder is set before the blocks, because images with relative addresses are looked
        // up from it.
        m_editor->setDocumentFolder(QFileInfo(documentPath()).absolutePath());
    }
    m_editor->setBlocks(split.body.isEmpty() ? MarkdownDocument{}
                                             : patchedMarkdownToDocument(split.body));
    connect(m_editor, &BlockEditor::slashMenuRequested, this, [this](const QRect &at) {
        const AppLocalizations &t = AppLocalizations::current();
        // `exec` blocks until the menu closes, so the menu can live on the stack; the chosen
        // action changes the block under the cursor before it returns.
        QMenu menu(this);
        menu.addAction(t.markdownText(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::paragraph); });
        menu.addAction(t.markdownHeading1(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::heading, 1); });
        menu.addAction(t.markdownHeading2(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::heading, 2); });
        menu.addAction(t.markdownHeading3(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::heading, 3); });
        menu.addAction(t.markdownBulletedList(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::bulleted); });
        menu.addAction(t.markdownNumberedList(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::numbered); });
        menu.addAction(t.markdownTodoList(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::todo); });
        menu.addAction(t.markdownQuote(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::quote); });
        menu.addAction(t.markdownDivider(), this,
                       [this] { m_editor->setCurrentKind(BlockKind::divider); });
        menu.addAction(t.markdownCodeBlock(), this, [this] { m_editor->insertCodeBlock(); });
        // The rectangle is in viewport coordinates, while a menu is placed in screen coordinates.
        menu.exec(m_editor->viewport()->mapToGlobal(at.bottomLeft()));
    });
    column->addWidget(m_editor, 1);
    // Set last, once both widgets exist and are filled.
    m_loaded = true;
}

QString MarkdownEditorScreen::exportedMarkdown() const {
    return MarkdownWriter::write(m_editor->blocks());
}

QString MarkdownEditorScreen::trimmedTitle() const {
    return m_title->text().trimmed();
}

// The given path wins over the one derived from the memo. With neither present the memo is
// dereferenced while empty, so callers check first.
QString MarkdownEditorScreen::documentPath() const {
    if (m_inputs.filePath) {
        return *m_inputs.filePath;
    }
    return m_documents.absolutePath(*m_editingMemo);
}

// Requires `m_editingMemo`; the callers test it beforehand.
QFuture<Memo> MarkdownEditorScreen::performSave(const QString &fileText, const QString &title) {
    return m_documents.performSave(*m_editingMemo, documentPath(), fileText, title);
}

void MarkdownEditorScreen::save() {
    if (!m_loaded) {
        return;
    }
    const QString markdown = exportedMarkdown();
    QString title = trimmedTitle();
    if (title.isEmpty()) {
        title = AppLocalizations::current().markdownUntitled();
    }
    // An untouched new document is not stored: a title of spaces trims to empty, becomes the
    // untitled text, and with a blank body the method returns. A title such as "Plan" is enough to
    // go on.
    if (markdown.trimmed().isEmpty() && title == AppLocalizations::current().markdownUntitled()) {
        return;
    }
    const QString fileText = MarkdownDocumentText::fileText(title, markdown);
    if (!m_editingMemo) {
        if (m_inputs.onClose) {
            m_inputs.onClose();
            return;
        }
        leave(NewDocument{fileText, title});
        return;
    }
    whenFinished(performSave(fileText, title), this, [this](QFuture<Memo> saved) {
        // Keeps the memo the save returned, so that the next save replaces that one and not its
        // predecessor.
        m_editingMemo = saved.result();
        if (m_inputs.onSaved) {
            m_inputs.onSaved(*m_editingMemo);
        }
        TransientNotice::show(this, AppLocalizations::current().markdownSave(), kNoticeMs);
    });
}

void MarkdownEditorScreen::closeScreen() {
    if (m_loaded && m_editingMemo) {
        // Set before leaving, since leaving leads to the destructor, which would otherwise write
        // the document a second time.
        m_savedOnClose = true;
        QString title = trimmedTitle();
        if (title.isEmpty()) {
            title = AppLocalizations::current().markdownUntitled();
        }
        // Copied because the screen may be destroyed before the save finishes; the handler
        // therefore touches no member.
        const std::function<void(const Memo &)> onSaved = m_inputs.onSaved;
        whenFinished(performSave(MarkdownDocumentText::fileText(title, exportedMarkdown()), title),
                     qApp, [onSaved](QFuture<Memo> saved) {
                         if (onSaved) {
                             onSaved(saved.result());
                         }
                     });
    }
    if (m_inputs.onClose) {
        m_inputs.onClose();
        return;
    }
    leave(std::nullopt);
}

void MarkdownEditorScreen::exportDocument() {
    if (!m_loaded) {
        return;
    }
    QString title = trimmedTitle();
    if (title.isEmpty()) {
        title = AppLocalizations::current().markdownDocument();
    }
    // The text is taken before the dialog opens, so the exported copy holds the document as it was
    // when export was clicked.
    const QString fileText = MarkdownDocumentText::fileText(title, exportedMarkdown());
    whenFinished(m_platform.fileDialogs().saveFile(MarkdownDocumentText::exportFileName(title)),
                 this, [this, fileText](QFuture<std::optional<QString>> chosen) {
                     const std::optional<QString> path = chosen.result();
                     // No path means no file was chosen, and nothing is written.
                     if (!path) {
                         return;
                     }
                     m_files.write(*path, fileText);
                     TransientNotice::show(this, AppLocalizations::current().markdownExport(),
                                           kNoticeMs);
                 });
}

void MarkdownEditorScreen::leave(const std::optional<NewDocument> &result) {
    // Lets `finished` be emitted at most once, even if leaving is asked for again before the
    // deferred deletion runs.
    if (m_left) {
        return;
    }
    m_left = true;
    Q_EMIT finished(result);
    hide();
    // Deletion waits for the event loop because this can run inside a click signal of one of the
    // screen's own buttons; deleting at once would destroy the sender during its signal.
    deleteLater();
}
