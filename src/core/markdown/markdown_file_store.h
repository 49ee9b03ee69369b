#pragma once

#include "core/common/tarno_error.h"

#include <QString>

#include <optional>

class MarkdownFileError : public TarnoError {
public:
    using TarnoError::TarnoError;
};

// Reads and writes document files. Writing goes to a temporary file beside the target that
// is renamed over it once complete, so a failed save never leaves half a document.
class MarkdownFileStore {
public:
    // The file's text; none when it does not exist. Throws MarkdownFileError when it cannot
    // be read or is not UTF-8.
    std::optional<QString> read(const QString &path) const;
    // Throws MarkdownFileError when the file cannot be written; the old file then stays.
    void write(const QString &path, const QString &text) const;
};
