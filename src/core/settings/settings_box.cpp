/*
 * Reads settings from a box owned elsewhere: each read goes through box(), which throws BoxError
 * unless attach() has supplied one and detach() has not yet taken it away.
 */
#include "core/settings/settings_box.h"

#include "core/box/box.h"
#include "core/box/box_error.h"

void SettingsBox::attach(Box *box) {
    m_box = box;
}

void SettingsBox::detach() {
    m_box = nullptr;
}

Box &SettingsBox::box() const {
    if (m_box == nullptr) {
        throw BoxError(QStringLiteral("Box has already been closed."));
    }
    return *m_box;
}

std::optional<QString> SettingsBox::text(const QString &key) const {
    const auto value = box().get(key);
    // A stored null counts like a missing key, so this gives nothing and the overload below its
    // fallback.
    if (!value || value->isNull()) {
        return std::nullopt;
    }
    return value->toString();
}

QString SettingsBox::text(const QString &key, const QString &fallback) const {
    return text(key).value_or(fallback);
}

bool SettingsBox::flag(const QString &key, bool fallback) const {
    const auto value = box().get(key);
    if (!value || value->isNull()) {
        return fallback;
    }
    return value->toBool();
}
