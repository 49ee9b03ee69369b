// tarno-md: the markdown editor's reading and writing of document files, on the command line.
//
//   tarno-md normalize FILE   prints the file as the editor would save it after opening it
//                             unchanged: exit 0, or 1 with a message when it cannot be read
//                             (missing, unreadable, not UTF-8)
#include "core/markdown/markdown_document_text.h"
#include "core/markdown/markdown_file_store.h"
#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_writer.h"

#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: tarno-md normalize FILE\n"
    "  normalize  print the document as the markdown editor would save it\n";

// The editor's title when a document has no heading line to take it from.
const char kDefaultTitle[] = "Document";

}  // namespace

int main(int argc, char *argv[]) {
    if (argc != 3 || QByteArray(argv[1]) != "normalize") {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    std::optional<QString> text;
    try {
        text = MarkdownFileStore().read(path);
    } catch (const MarkdownFileError &e) {
        std::fprintf(stderr, "tarno-md: %s\n", qPrintable(e.message()));
        return kExitUnreadable;
    }
    if (!text) {
        std::fprintf(stderr, "tarno-md: %s does not exist\n", qPrintable(path));
        return kExitUnreadable;
    }
    const MarkdownDocumentText::Split split =
        MarkdownDocumentText::split(*text, QString::fromLatin1(kDefaultTitle));
    const QString body = MarkdownWriter::write(patchedMarkdownToDocument(split.body));
    const QByteArray out = MarkdownDocumentText::fileText(split.title, body).toUtf8();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
}
