/*
 * Tests the block editor mostly by round trips: markdown is parsed into a MarkdownDocument, loaded
 * with setBlocks(), changed by keys or input method events, read back with blocks() and written
 * out again, so that expectations are plain markdown strings. The tests of the screen around it go
 * on to files, stored memos, the save dialog and the finished signal. init() gives each run a new
 * fixture, whose folder holds the documents and pictures, and a new save dialog; tests of the
 * editor's text alone use neither.
 */
#include "core/journal/document_memo_service.h"
#include "core/journal/hive_service.h"
#include "core/l10n/app_localizations.h"
#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_writer.h"
#include "core/platform/file_dialogs.h"
#include "support/memo_view_fixture.h"
#include "ui/markdown/block_editor.h"
#include "ui/markdown/markdown_editor_screen.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextTable>

namespace {

// Answers with futures that are already finished, so no dialog opens and no event loop is needed.
// `chosen` must be set before the export starts, and `suggested` then holds the name that was
// offered.
class ChosenSaveDialog : public FileDialogs {
public:
    QFuture<QList<PickedFile>> pickFiles(bool, const QStringList &) override {
        return QtFuture::makeReadyFuture(QList<PickedFile>());
    }
    QFuture<std::optional<QString>> saveFile(const QString &suggestedName) override {
        suggested = suggestedName;
        return QtFuture::makeReadyFuture(chosen);
    }
    std::optional<QString> chosen;
    QString suggested;
};

// Gives a null string when the file cannot be opened. A test can therefore poll for a file that
// does not exist yet.
QString readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString &path, const QString &text) {
    // QFile creates the file but not the folders above it, so these are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Sends one input method step. The preedit is text still being composed, which replaces the
// previous preedit and is not yet part of the document; the commit string is final. An empty
// preedit together with a commit thus finishes a syllable.
void compose(QWidget *target, const QString &preedit, const QString &commit) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

class MarkdownEditorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MemoViewFixture> m_fixture;
    std::shared_ptr<ChosenSaveDialog> m_dialogs;

    // The absolute form of the relative path that storedDocumentMemo() puts into the memo. The two
    // must stay the same file.
    QString docPath() const { return m_fixture->dir.filePath(QStringLiteral("md_files/doc.md")); }

    // Stores the memo only; the caller writes the document itself. The date matters, as the save
    // test counts the memos of that day afterwards.
    Memo storedDocumentMemo() {
        Memo memo(Memo::newId(), DateTime::fromLocal(QDate(2024, 3, 5), QTime(0, 0)),
                  DateTime::fromLocal(QDate(2024, 3, 5), QTime(9, 0)), QStringLiteral("Plan"),
                  DateTime::fromLocal(QDate(2024, 3, 5), QTime(9, 0)));
        memo.mdFilePath = QStringLiteral("md_files/doc.md");
        await(m_fixture->hive.addMemo(memo));
        return memo;
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<MemoViewFixture>();
        m_dialogs = std::make_shared<ChosenSaveDialog>();
        m_fixture->platform.setFileDialogs(m_dialogs);
    }
    void cleanup() {
        // A screen that asked for deleteLater() is still waiting for its event. Delivering it
        // first destroys the screen while the fixture's commands and platform, which it was given,
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fixture.reset();
    }

    void load_takesTitleFromFirstHeading_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstBlockText");
        // A heading of any level may give the title, here level two. It is taken out of the body,
        // so the first block is the paragraph after it.
        QTest::newRow("levelTwo") << u"## Plan\n\nStep *one*\n"_qs << u"Plan"_qs << u"Step one"_qs;
        // Without a space after the # this is no heading, so the title falls back to a default and
        // the text stays in the body. The single line break stays inside the block as U+2028.
        QTest::newRow("noSpace") << u"#NoSpace\nbody\n"_qs << u"Document"_qs
                                 << u"#NoSpace\u2028body"_qs;
        // The null string means that no file is written at all, which must open as an empty
        // document and not fail.
        QTest::newRow("missingFile") << QString() << u"Document"_qs << QString();
    }
    void load_takesTitleFromFirstHeading() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, firstBlockText);
        if (!file.isNull()) {
            writeFile(docPath(), file);
        }
        MarkdownEditorScreen screen({docPath(), std::nullopt, {}, {}}, m_fixture->commands,
                                    m_fixture->platform);
        QCOMPARE(screen.titleField()->text(), title);
        QCOMPARE(screen.editor()->document()->firstBlock().text(), firstBlockText);
    }

    void save_existingDocument_rewritesFileAndReplacesMemoKeepingOrigin() {
        writeFile(docPath(), u"## Plan\n\nStep one\n"_qs);
        const Memo memo = storedDocumentMemo();
        QList<Memo> saved;
        auto *screen = new MarkdownEditorScreen(
            {docPath(), memo, {}, [&saved](const Memo &m) { saved.append(m); }},
            m_fixture->commands, m_fixture->platform);
        screen->save();
        QTRY_COMPARE(saved.size(), 1);
        // The title has lost its level on the way through the title field and is written as a
        // level one heading, so ## becomes #.
        QCOMPARE(readFile(docPath()), u"# Plan\n\nStep one\n"_qs);
        QVERIFY(saved[0].id != memo.id);
        QCOMPARE(saved[0].originId, memo.id);
        // The memo's content is plain text: the title on the first line, then the body without
        // markdown.
        QCOMPARE(saved[0].content, u"Plan\nStep one"_qs);
        // Saving replaces the memo instead of changing it: the old id is no longer found, and the
        // new one is.
        QVERIFY(!m_fixture->hive.getMemoById(memo.id));
        QVERIFY(m_fixture->hive.getMemoById(saved[0].id));
        // Closing without changes saves again: yet another id, the same origin.
        screen->closeScreen();
        QTRY_COMPARE(saved.size(), 2);
        QVERIFY(saved[1].id != saved[0].id);
        // The origin stays the very first memo. It does not become saved[0], although that is the
        // one replaced this time.
        QCOMPARE(saved[1].originId, memo.id);
        QCOMPARE(m_fixture->hive.getMemosForDate(QDate(2024, 3, 5)).size(), 1);
    }

    void createDocument_writesFileUnderMdFilesAndStoresMemo() {
        const MarkdownFileStore files;
        const QString body = u"# Plan\n\n## Step\n\n"_qs + QString(120, u'x') + u"\n"_qs;
        const Memo memo =
            await(DocumentMemoService(files, m_fixture->commands)
                      .createDocument(body, QStringLiteral("Plan"),
                                      DateTime::fromLocal(QDate(2024, 3, 5), QTime(0, 0))));
        QCOMPARE(*memo.mdFilePath, u"md_files/"_qs + memo.id + u".md"_qs);
        QCOMPARE(readFile(m_fixture->dir.filePath(*memo.mdFilePath)), body);
        // The title has its own line and the later blocks are joined by a space. That makes 4 + 1
        // + 5 + 120 = 130 characters, under the limit of 200, so the text is kept whole.
        QCOMPARE(memo.content, QString(u"Plan\nStep "_qs + QString(120, u'x')).left(200));
        QCOMPARE(m_fixture->hive.getMemosForDate(QDate(2024, 3, 5)).size(), 1);
    }

    void save_newDocument_untitledRuleAndResult() {
        MarkdownEditorScreen *screen = MarkdownEditorScreen::pushFullWindow(
            new QWidget, m_fixture->commands, m_fixture->platform,
            {std::nullopt, std::nullopt, {}, {}});
        QSignalSpy finished(screen, &MarkdownEditorScreen::finished);
        // Empties the field explicitly, so the test does not depend on the title a new document
        // starts with.
        screen->titleField()->clear();
        screen->save();  // empty title and empty body: nothing happens
        QCOMPARE(finished.size(), 0);
        screen->editor()->setFocus();
        QTest::keyClicks(screen->editor(), QStringLiteral("hello"));
        screen->save();
        // Text in the body is enough to save without a title.
        QCOMPARE(finished.size(), 1);
        const auto result = finished[0][0].value<std::optional<NewDocument>>();
        QVERIFY(result.has_value());
        // The title comes from the translations, while the markdown below spells it out in
        // English, so the test relies on the English texts being current.
        QCOMPARE(result->title, AppLocalizations::current().markdownUntitled());
        QCOMPARE(result->mdContent, u"# Untitled\n\nhello\n"_qs);
        // The screen is a child of the widget made at the start of the test and is destroyed along
        // with it.
        delete screen->parentWidget();
    }

    void close_newDocument_createsNothing() {
        auto *screen = MarkdownEditorScreen::pushFullWindow(new QWidget, m_fixture->commands,
                                                            m_fixture->platform, {});
        QSignalSpy finished(screen, &MarkdownEditorScreen::finished);
        QTest::keyClicks(screen->editor(), QStringLiteral("draft"));
        screen->closeScreen();
        QCOMPARE(finished.size(), 1);
        // Closing also emits finished, but with an empty optional, which is how a receiver tells
        // it from a save. For a document that is already stored, closing saves instead.
        QVERIFY(!finished[0][0].value<std::optional<NewDocument>>().has_value());
        QVERIFY(m_fixture->hive.getAllMemos().isEmpty());
        delete screen->parentWidget();
    }

    void export_suggestsSanitisedNameAndWritesChosenFile() {
        const QString target = m_fixture->dir.filePath(QStringLiteral("out.md"));
        m_dialogs->chosen = target;
        MarkdownEditorScreen screen({std::nullopt, std::nullopt, {}, {}}, m_fixture->commands,
                                    m_fixture->platform);
        screen.titleField()->setText(QStringLiteral("a/b: c"));
        screen.exportDocument();
        // The slash and the colon each become an underscore and the space stays. Only the file
        // name is changed: the heading written below still has the title as typed.
        QCOMPARE(m_dialogs->suggested, u"a_b_ c.md"_qs);
        // Polled, because the file may be written after exportDocument() has returned. The empty
        // body leaves just the heading.
        QTRY_COMPARE(readFile(target), u"# a/b: c\n"_qs);
    }

    // Opening a document and closing it unchanged must not change it: the editor holds
    // every block of the project's own markdown and of the codec's edge cases.
    void editor_keepsEveryBlockOfTheCorpus() {
        // The source folder is a macro set by the build. It has to be a string literal, as it is
        // joined to the path at compile time.
        QStringList files{QStringLiteral(TARNO_SOURCE_DIR "/README.md"),
                          QStringLiteral(TARNO_SOURCE_DIR "/docs/architecture.md")};
        const QDir corpus(QStringLiteral(TARNO_SOURCE_DIR "/tests/core/markdown/corpus"));
        for (const QString &name : corpus.entryList({QStringLiteral("*.md")}, QDir::Files)) {
            files.append(corpus.filePath(name));
        }
        for (const QString &path : files) {
            const MarkdownDocument doc = patchedMarkdownToDocument(readFile(path));
            BlockEditor editor;
            editor.setBlocks(doc);
            // Compares with the parsed document written out, not with the file, because the writer
            // may spell the same markdown differently. What is tested is that the editor adds no
            // change of its own.
            QCOMPARE(MarkdownWriter::write(editor.blocks()), MarkdownWriter::write(doc));
        }
    }

    // Opened and saved unchanged, a table gives what normalising the file gives: cells,
    // inline styles, alignments, escaped pipes and its place in lists and quotes kept.
    void table_roundTripThroughEditor_data() {
        QTest::addColumn<QString>("markdown");
        // Covers three alignments, a pipe escaped inside a cell and an empty last cell, which must
        // stay a cell.
        QTest::newRow("stylesAndAlignments")
            << u"| a | **b** | c |\n| :--- | :---: | ---: |\n| *1* | x \\| y |  |\n"_qs;
        QTest::newRow("betweenParagraphs")
            << u"Before\n\n| h |\n| --- |\n| `code` [l](http://x.org) |\n\nAfter\n"_qs;
        // The two tables must neither merge nor gain an empty paragraph between them.
        QTest::newRow("twoTablesInARow") << u"| a |\n| --- |\n\n| b |\n| --- |\n| 2 |\n"_qs;
        QTest::newRow("inListItem") << u"- item\n\n  | a | b |\n  | --- | --- |\n  | 1 | 2 |\n"_qs;
        QTest::newRow("inQuote") << u"> | a |\n> | --- |\n> | 1 |\n"_qs;
        QTest::newRow("boldHeader") << u"| **Name** | Age |\n| --- | --- |\n"_qs;
    }
    void table_roundTripThroughEditor() {
        QFETCH(QString, markdown);
        const MarkdownDocument doc = patchedMarkdownToDocument(markdown);
        BlockEditor editor;
        editor.setBlocks(doc);
        // The table has to be a real text table, which Qt keeps as a child frame. Pipes loaded as
        // plain text would pass the comparisons below for the wrong reason.
        QVERIFY(editor.document()->rootFrame()->childFrames().size() >= 1);
        QCOMPARE(MarkdownWriter::write(editor.blocks()), MarkdownWriter::write(doc));
        // The rows are already spelled the way the writer spells them, so here the text itself
        // must come back, not just an equal document.
        QCOMPARE(MarkdownWriter::write(editor.blocks()), markdown);
    }

    void table_keysMoveBetweenCellsAndAddRows() {
        BlockEditor editor;
        editor.setBlocks(patchedMarkdownToDocument(u"| a | b |\n| --- | --: |\n| 1 | 2 |\n"_qs));
        editor.show();
        auto *table = qobject_cast<QTextTable *>(editor.document()->rootFrame()->childFrames()[0]);
        QVERIFY(table);
        // The header is semi-bold without being written bold; the column keeps its alignment.
        QCOMPARE(table->cellAt(0, 0).firstCursorPosition().charFormat().fontWeight(),
                 QFont::DemiBold);
        QVERIFY(table->cellAt(0, 1).format().background().color().alpha() > 0);
        QCOMPARE(table->cellAt(1, 1).format().background().style(), Qt::NoBrush);
        QCOMPARE(table->cellAt(1, 1).firstCursorPosition().blockFormat().alignment(),
                 Qt::AlignRight);
        // The keys below walk through the cells. Tab puts the cursor behind the b, giving bB; the
        // next Tab goes to the 1, giving 1|; Shift+Tab returns for the exclamation mark. Return
        // then goes down in the second column and, from the last row, adds a row for "new".
        editor.setTextCursor(table->cellAt(0, 0).lastCursorPosition());
        QTest::keyClick(&editor, Qt::Key_Tab);
        QTest::keyClicks(&editor, QStringLiteral("B"));
        QTest::keyClick(&editor, Qt::Key_Tab);  // to the first cell of the next row
        QTest::keyClicks(&editor, QStringLiteral("|"));
        QTest::keyClick(&editor, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClicks(&editor, QStringLiteral("!"));
        QTest::keyClick(&editor, Qt::Key_Return);  // below the header: the body's cell
        QTest::keyClick(&editor, Qt::Key_Return);  // from the last row: a new row
        QTest::keyClicks(&editor, QStringLiteral("new"));
        QTest::keyClick(&editor, Qt::Key_Tab);  // from the last cell: another row
        QTest::keyClicks(&editor, QStringLiteral("end"));
        // The header, the row with 1 and 2, the row added by Return and the one added by Tab.
        QCOMPARE(table->rows(), 4);
        // Added rows take over the alignment of their column.
        QCOMPARE(table->cellAt(3, 1).firstCursorPosition().blockFormat().alignment(),
                 Qt::AlignRight);
        // The pipe typed into a cell is written escaped, or it would start another column. The
        // short --: from the input comes back as ---:.
        QCOMPARE(MarkdownWriter::write(editor.blocks()),
                 u"| a | bB! |\n| --- | ---: |\n| 1\\| | 2 |\n|  | new |\n| end |  |\n"_qs);
    }

    // A syllable still being composed when Tab leaves the cell stays whole in that cell.
    void koreanComposition_inTableCell() {
        BlockEditor editor;
        editor.setBlocks(patchedMarkdownToDocument(u"| a | b |\n| --- | --- |\n"_qs));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto *table = qobject_cast<QTextTable *>(editor.document()->rootFrame()->childFrames()[0]);
        editor.setTextCursor(table->cellAt(0, 0).lastCursorPosition());
        compose(&editor, QStringLiteral("ㅎ"), QString());
        compose(&editor, QString(), QStringLiteral("하"));
        compose(&editor, QStringLiteral("나"), QString());
        // No commit event comes with the Tab, so the editor itself has to settle the open
        // syllable, and before the cursor moves. Otherwise it would be lost or land in the next
        // cell.
        QTest::keyClick(&editor, Qt::Key_Tab);
        QVERIFY(!editor.isComposing());
        compose(&editor, QStringLiteral("글"), QString());
        compose(&editor, QString(), QStringLiteral("글"));
        QCOMPARE(MarkdownWriter::write(editor.blocks()), u"| a하나 | b글 |\n| --- | --- |\n"_qs);
    }

    // Local images are shown fitted to the page, remote and missing ones as placeholders,
    // and all are written back as they were.
    void image_shownInlineAndWrittenBackUnchanged() {
        QVERIFY(QDir(m_fixture->dir.path()).mkpath(QStringLiteral("md_files")));
        // Narrow enough to be shown at its own size, while the one 1600 px wide has to be scaled
        // down to fit the page.
        QImage small(200, 100, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(m_fixture->dir.filePath(QStringLiteral("md_files/pic.png"))));
        QImage wide(1600, 400, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        QVERIFY(wide.save(m_fixture->dir.filePath(QStringLiteral("md_files/wide.png"))));
        // In block numbers: 0 is the text, 1 and 2 the two pictures made above, 3 a missing file,
        // 4 a web address and 5 a path that leads out of the document's folder.
        const QString markdown =
            u"Intro\n\n![A pic](pic.png \"The title\")\n\n![](wide.png)\n\n"
            u"![gone](missing.png)\n\n![web](https://example.com/x.png)\n\n"
            u"![up](../secret.png)\n"_qs;
        BlockEditor editor;
        // Set before the blocks are loaded, as the relative picture paths are looked up from here.
        editor.setDocumentFolder(m_fixture->dir.filePath(QStringLiteral("md_files")));
        editor.resize(600, 400);
        editor.show();
        editor.setBlocks(patchedMarkdownToDocument(markdown));
        QCOMPARE(MarkdownWriter::write(editor.blocks()), markdown);
        // Follows a block's image to the picture the document holds under that name, and so
        // measures what is drawn, not the file on disk.
        const auto shown = [&editor](int blockNumber) {
            const QTextBlock block = editor.document()->findBlockByNumber(blockNumber);
            const QTextCharFormat f = block.begin().fragment().charFormat();
            return editor.document()
                ->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                .value<QImage>()
                .size();
        };
        QTRY_COMPARE(shown(1), QSize(200, 100));
        QTRY_VERIFY(shown(2).width() > 400);
        QVERIFY(shown(2).width() < editor.viewport()->width());
        // The file is four times as wide as it is high. One pixel of difference is allowed for
        // rounding.
        QVERIFY(qAbs(shown(2).height() - shown(2).width() / 4.0) <= 1);
        for (int placeholder : {3, 4, 5}) {
            QCOMPARE(shown(placeholder).height(), 36);
        }
        // Enter after an image opens a paragraph below it.
        QTextCursor afterImage(editor.document()->findBlockByNumber(1));
        afterImage.movePosition(QTextCursor::EndOfBlock);
        editor.setTextCursor(afterImage);
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClicks(&editor, QStringLiteral("caption"));
        QVERIFY(MarkdownWriter::write(editor.blocks())
                    .startsWith(u"Intro\n\n![A pic](pic.png \"The title\")\n\ncaption\n\n"_qs));
    }

    // However large the picture, it is decoded no larger than 2048 on its long side.
    void image_hugePictureDecodedAtCappedSize() {
        QVERIFY(QDir(m_fixture->dir.path()).mkpath(QStringLiteral("md_files")));
        QImage huge(4096, 1024, QImage::Format_RGB32);
        huge.fill(Qt::green);
        QVERIFY(huge.save(m_fixture->dir.filePath(QStringLiteral("md_files/huge.png"))));
        BlockEditor editor;
        editor.setDocumentFolder(m_fixture->dir.filePath(QStringLiteral("md_files")));
        // Wider than the cap of 2048, so fitting to the page cannot be what limits the size.
        editor.resize(3000, 400);
        editor.show();
        editor.setBlocks(patchedMarkdownToDocument(u"![huge](huge.png)\n"_qs));
        const auto shown = [&editor] {
            const QTextCharFormat f =
                editor.document()->firstBlock().begin().fragment().charFormat();
            return editor.document()
                ->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                .value<QImage>()
                .size();
        };
        // 4096 x 1024 halved on both sides, which keeps the proportions. The wait is there because
        // the picture may arrive after setBlocks().
        QTRY_COMPARE(shown(), QSize(2048, 512));
    }

    // The box under a code block follows the page: light grey on a light page, dark grey
    // on a dark one, where the code's light text must stay readable.
    void codeBlock_boxFollowsTheLook_data() {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("box");
        QTest::newRow("light") << QColor(Qt::white) << QColor(0xF5, 0xF5, 0xF5);
        QTest::newRow("dark") << QColor(0x12, 0x12, 0x12) << QColor(0x2D, 0x2D, 0x2D);
    }
    void codeBlock_boxFollowsTheLook() {
        QFETCH(QColor, page);
        QFETCH(QColor, box);
        BlockEditor editor;
        QPalette palette = editor.palette();
        // The base colour is the page behind the text, and it alone differs between the two rows.
        palette.setColor(QPalette::Base, page);
        editor.setPalette(palette);
        editor.resize(400, 300);
        editor.setBlocks(patchedMarkdownToDocument(QStringLiteral("```cpp\nx\n```\n")));
        editor.show();
        const QTextBlock code = editor.document()->firstBlock();
        const QRectF rect = editor.document()->documentLayout()->blockBoundingRect(code);
        // Paints the viewport into an image, so the colour is checked as it appears on screen and
        // not as a format setting.
        const QImage shot = editor.viewport()->grab().toImage();
        // Right of the code's one character, inside the padding.
        const QPoint inside(int(rect.right()) - 8, int(rect.center().y()));
        QCOMPARE(shot.pixelColor(inside), box);
    }

    void undo_spansBlocks() {
        BlockEditor editor;
        editor.setBlocks({});
        editor.show();
        QTest::keyClicks(&editor, QStringLiteral("one"));
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClicks(&editor, QStringLiteral("two"));
        QCOMPARE(editor.document()->blockCount(), 2);
        // How many steps the typing was grouped into is left open; the loop only asks that undoing
        // everything ends at an empty text.
        while (editor.document()->isUndoAvailable()) {
            editor.undo();
        }
        QCOMPARE(editor.document()->toPlainText(), QString());
        // One redo goes through the keyboard to test the shortcut, and the loop below does
        // whatever remains.
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!editor.document()->toPlainText().isEmpty());
        while (editor.document()->isRedoAvailable()) {
            editor.redo();
        }
        const MarkdownDocument blocks = editor.blocks();
        // The split made by Return must come back along with the text, as two blocks and not one
        // line.
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(plainText(blocks[1].text), u"two"_qs);
    }

    void editing_keysShapeBlocks() {
        BlockEditor editor;
        editor.setBlocks({});
        editor.show();
        editor.setCurrentKind(BlockKind::bulleted);
        QTest::keyClicks(&editor, QStringLiteral("a"));
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClicks(&editor, QStringLiteral("b"));
        // Indents the whole item, making b a child of a. Home and End then only move the cursor
        // and must not change the text.
        QTest::keyClick(&editor, Qt::Key_Tab);
        QTest::keyClick(&editor, Qt::Key_Home);
        QTest::keyClick(&editor, Qt::Key_End);
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClick(&editor, Qt::Key_Return);  // an empty item leaves the list
        // With nothing selected, this sets the format for what is typed next, so c comes out bold.
        QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(&editor, QStringLiteral("c"));
        QCOMPARE(MarkdownWriter::write(editor.blocks()), u"- a\n  - b\n\n**c**\n"_qs);
    }

    // Korean composed across a block split: a syllable still being composed when Enter
    // comes is kept whole in its block, and the next one composes in the new block.
    void koreanComposition_acrossEnter() {
        BlockEditor editor;
        editor.setBlocks({});
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        compose(&editor, QStringLiteral("ㅎ"), QString());
        compose(&editor, QString(), QStringLiteral("하"));
        compose(&editor, QStringLiteral("ㄴ"), QString());
        // Replaces the preedit ㄴ with the fuller syllable. Neither has been committed when Return
        // arrives, so the editor has to commit 나 to the first block before splitting.
        compose(&editor, QStringLiteral("나"), QString());
        QVERIFY(editor.isComposing());
        QTest::keyClick(&editor, Qt::Key_Return);
        QVERIFY(!editor.isComposing());
        compose(&editor, QStringLiteral("그"), QString());
        compose(&editor, QStringLiteral("글"), QString());
        compose(&editor, QString(), QStringLiteral("글"));
        // Two blocks and no more: the Return that ended the composition must also split, and split
        // just once.
        const MarkdownDocument blocks = editor.blocks();
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(plainText(blocks[0].text), u"하나"_qs);
        QCOMPARE(plainText(blocks[1].text), u"글"_qs);
    }
};

QTEST_MAIN(MarkdownEditorTest)
#include "markdown_editor_test.moc"
