#pragma once

#include "core/markdown/markdown_element.h"
#include "core/markdown/styled_run.h"

#include <QList>

// Inline elements to styled runs (bold, italic, strike-through, code, links), adjacent runs
// of one style merged. Inline HTML and images become raw runs holding their markdown.
class MarkdownInlineConverter {
public:
    static InlineText convert(const QList<MarkdownElement> &nodes);
    static bool isInline(const MarkdownElement &node);
    // The item's leading inline nodes, then the rest with each further run of inline nodes
    // wrapped in a paragraph (tight list items hold their text without one).
    static QList<MarkdownElement> wrapInlineRuns(const QList<MarkdownElement> &nodes);
};
