#pragma once

#include "core/common/text_range.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// One stretch of editor text drawn in one style: the editor's own style, changed only
// by the colours set here (ARGB, 0xAARRGGBB).
struct TextRun {
    TextRange range;
    QString text;
    std::optional<quint32> foreground;
    std::optional<quint32> background;

    bool operator==(const TextRun &) const = default;
};
