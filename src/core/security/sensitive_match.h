#pragma once

#include "core/common/text_range.h"

#include <QString>

// Kinds of sensitive text, in declaration order; the settings switch of each is
// "sensitive_" + sensitiveCategoryName(category).
enum class SensitiveCategory { phone, nationalId, bankAccount, cardNumber, email };

QString sensitiveCategoryName(SensitiveCategory category);

// One piece of text that looks sensitive.
struct SensitiveMatch {
    SensitiveCategory category = SensitiveCategory::phone;
    TextRange range;
    QString text;

    bool operator==(const SensitiveMatch &) const = default;
};
