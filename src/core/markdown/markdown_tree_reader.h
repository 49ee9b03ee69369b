#pragma once

#include "core/markdown/markdown_element.h"

#include <QString>

// Parses GitHub-flavoured markdown (tables, strike-through, autolinks, task lists) with
// cmark-gfm into an element tree whose root ("body") holds one element per top-level block.
// Top-level source lines that produce no block (link reference definitions) come back as
// "raw" elements holding their text, so nothing of the file is dropped.
class MarkdownTreeReader {
public:
    static MarkdownElement read(const QString &markdown);
};
