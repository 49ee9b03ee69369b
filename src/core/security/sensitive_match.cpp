/*
 * Maps each category to the fixed name that ends its settings key; changing a string would detach
 * saved switches and the defaults that AppSettings picks by name.
 */
#include "core/security/sensitive_match.h"

QString sensitiveCategoryName(SensitiveCategory category) {
    switch (category) {
        case SensitiveCategory::phone:
            return QStringLiteral("phone");
        case SensitiveCategory::nationalId:
            return QStringLiteral("nationalId");
        case SensitiveCategory::bankAccount:
            return QStringLiteral("bankAccount");
        case SensitiveCategory::cardNumber:
            return QStringLiteral("cardNumber");
        case SensitiveCategory::email:
            return QStringLiteral("email");
    }
    return {};
}
