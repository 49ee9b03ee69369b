#pragma once

#include <QtGlobal>

// A span of text in UTF-16 code units (QString indices), end exclusive.
struct TextRange {
    qsizetype start = 0;
    qsizetype end = 0;

    bool isEmpty() const { return end <= start; }
    qsizetype length() const { return end - start; }
    // Each starts before the other ends.
    bool overlaps(const TextRange &other) const { return start < other.end && other.start < end; }

    bool operator==(const TextRange &) const = default;
};
