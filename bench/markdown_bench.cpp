// A 5,000-block markdown document (headings, paragraphs with inline styles, nested lists,
// to-do items, code blocks, quotes and tables) in the markdown editor: opening it (read the
// file, parse, fill the block editor), typing one character in its middle (the key event
// and the repaint that follows), and saving it (export, write the file). Targets: open
// under 200 ms, a keystroke under 16 ms.
#include "core/markdown/markdown_document_text.h"
#include "core/markdown/markdown_file_store.h"
#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_writer.h"
#include "ui/markdown/block_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

// A lower bound for the tally in longDocument(), which is only checked between sections. Each
// section adds 11, so the loop stops after 455 sections with the tally at 5,005.
constexpr int kBlocks = 5000;

QString longDocument() {
    QString text = QStringLiteral("# Long document\n\n");
    int blocks = 0;
    for (int i = 0; blocks < kBlocks; ++i) {
        text += QStringLiteral("## Section %1\n\n").arg(i);
        text += QStringLiteral(
                    "Paragraph %1 with **bold**, *italic*, `code` and a "
                    "[link](https://example.com/%1). 한글 문장도 있습니다.\n\n")
                    .arg(i);
        text += QStringLiteral("- item one\n- item two\n  - nested\n- [ ] to do\n- [x] done\n\n");
        text += QStringLiteral("```cpp\nint x = %1;\nreturn x;\n```\n\n").arg(i);
        text += QStringLiteral("> quoted %1\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\n").arg(i);
        blocks += 11;
    }
    return text;
}

// Member order matters: path is built from dir, so dir must be declared first, and the constructor
// body writes the document once all three members exist. The directory and its files go away with
// the fixture.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("doc.md"));
    MarkdownFileStore files;
    Fixture() { files.write(path, longDocument()); }
};

// Built on the first call and then shared, so the document is generated and written once per
// process.
Fixture &fixture() {
    static Fixture f;
    return f;
}

// An unreadable file becomes an empty string here, so the editor would open empty instead of
// reporting an error. Only the body from the split goes into the editor.
void open(BlockEditor &editor) {
    const QString text = fixture().files.read(fixture().path).value_or(QString());
    const MarkdownDocumentText::Split split =
        MarkdownDocumentText::split(text, QStringLiteral("Document"));
    editor.setBlocks(patchedMarkdownToDocument(split.body));
}

void BM_Open(benchmark::State &state) {
    for (auto _ : state) {
        // A new editor for each iteration, so no parsed blocks or layout carry over from the one
        // before.
        BlockEditor editor;
        editor.resize(800, 900);
        open(editor);
        editor.show();
        // show() leaves painting to the event loop, which does not run here; repaint() paints at
        // once and so brings the first paint into the measured time.
        editor.viewport()->repaint();
        benchmark::DoNotOptimize(editor.document()->blockCount());
    }
}

void BM_Keystroke(benchmark::State &state) {
    BlockEditor editor;
    editor.resize(800, 900);
    open(editor);
    editor.show();
    QTextCursor cursor(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    // Brings the caret into view, so that the repaints in the loop cover the edited text. The
    // repaint below then pays for the first painting before timing starts.
    editor.ensureCursorVisible();
    editor.viewport()->repaint();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // sendEvent() delivers synchronously and leaves ownership with the caller, so the event
        // can live on the stack and the edit is done before the repaint. The text is not reset
        // between iterations.
        QCoreApplication::sendEvent(&editor, &press);
        editor.viewport()->repaint();
    }
}

void BM_Save(benchmark::State &state) {
    BlockEditor editor;
    open(editor);
    const QString target = fixture().dir.filePath(QStringLiteral("saved.md"));
    for (auto _ : state) {
        // blocks() is called inside the loop so that each save pays for the whole export. The
        // target is a separate file, which leaves doc.md unchanged for the benchmarks that open
        // it.
        const QString text = MarkdownDocumentText::fileText(QStringLiteral("Long document"),
                                                            MarkdownWriter::write(editor.blocks()));
        fixture().files.write(target, text);
    }
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char *argv[]) {
    // Must come before QApplication, which picks its platform plugin on construction. It replaces
    // a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
