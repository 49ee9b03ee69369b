// Any text: reading it as a document, writing that and reading it again gives the same
// document, and writing is then a fixed point. Nothing crashes on any byte sequence.
#include "core/markdown/markdown_patches.h"
#include "core/markdown/markdown_writer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const MarkdownDocument first = patchedMarkdownToDocument(text);
    const QString written = MarkdownWriter::write(first);
    const MarkdownDocument second = patchedMarkdownToDocument(written);
    FuzzSupport::require(second == first, "read, write, read gives the same document");
    FuzzSupport::require(MarkdownWriter::write(second) == written, "writing is stable");
    return 0;
}
