#pragma once

#include "core/markdown/markdown_block.h"

#include <QString>

// How documents are read: the codec with MarkdownCodeBlockParserV2 and
// MarkdownTodoListParserFixed ahead of its standard parsers.
MarkdownDocument patchedMarkdownToDocument(const QString &markdown);
