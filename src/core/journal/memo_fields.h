#pragma once

#include "core/journal/memo.h"

#include <array>
#include <optional>
#include <variant>

// Memo's fields by stored index, for the code that handles each field by its type: the
// memo box adapter and StoredMemo.
struct MemoFields {
    using Field = std::variant<QString Memo::*, DateTime Memo::*, std::optional<DateTime> Memo::*,
                               QStringList Memo::*, std::optional<QString> Memo::*>;

    // The fields every memo has, indices 0 to kRequiredCount - 1, are plain texts and
    // times; all others are optional values or lists.
    static constexpr int kRequiredCount = 5;

    static constexpr std::array<Field, Memo::kFieldCount> kAll = {
        &Memo::id,
        &Memo::date,
        &Memo::timestamp,
        &Memo::content,
        &Memo::createdAt,
        &Memo::updatedAt,
        &Memo::imagePaths,
        &Memo::calendarEventId,
        &Memo::eventEndTime,
        &Memo::videoPaths,
        &Memo::audioPaths,
        &Memo::encryptedSegments,
        &Memo::eventLocation,
        &Memo::securedMediaIndices,
        &Memo::filePaths,
        &Memo::quotedMemoId,
        &Memo::quotedMemoDate,
        &Memo::quotedMemoPreview,
        &Memo::linkCardUrls,
        &Memo::originId,
        &Memo::mdFilePath,
        &Memo::recurrenceGroupId,
        &Memo::recurrenceRule,
        &Memo::eventTimezone,
    };

    static constexpr bool isList(int index) {
        return std::holds_alternative<QStringList Memo::*>(kAll[static_cast<size_t>(index)]);
    }
    template <typename T>
    static constexpr int indexOf(T Memo::*field) {
        for (size_t i = 0; i < kAll.size(); ++i) {
            if (kAll[i] == Field(field)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};
