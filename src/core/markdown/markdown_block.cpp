/*
 * Compares two blocks field by field and their children recursively.
 */
#include "core/markdown/markdown_block.h"

#include <algorithm>

bool MarkdownBlock::operator==(const MarkdownBlock &other) const {
    // A new field must be added here, or differences in it go unnoticed. Given both ends,
    // std::equal also rejects lists of different length.
    return kind == other.kind && text == other.text && level == other.level &&
           checked == other.checked && number == other.number && loose == other.loose &&
           language == other.language && code == other.code && url == other.url &&
           alt == other.alt && title == other.title && alignments == other.alignments &&
           rows == other.rows &&
           std::equal(children.cbegin(), children.cend(), other.children.cbegin(),
                      other.children.cend());
}
