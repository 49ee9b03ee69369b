/*
 * Reads markdown with two parsers asked ahead of the standard one; the list points at locals,
 * which outlive the call.
 */
#include "core/markdown/markdown_patches.h"

#include "core/markdown/markdown_code_block_parser_v2.h"
#include "core/markdown/markdown_reader.h"
#include "core/markdown/markdown_todo_list_parser_fixed.h"

MarkdownDocument patchedMarkdownToDocument(const QString &markdown) {
    const MarkdownCodeBlockParserV2 code;
    const MarkdownTodoListParserFixed todo;
    return MarkdownReader::toDocument(markdown, {&code, &todo});
}
