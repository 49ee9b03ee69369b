#include "core/settings/settings_box.h"

#include "core/box/box.h"
#include "core/box/box_error.h"

namespace {

Box *&attached() {
    static Box *box = nullptr;
    return box;
}

}  // namespace

void SettingsBox::attach(Box *box) {
    attached() = box;
}

void SettingsBox::detach() {
    attached() = nullptr;
}

Box &SettingsBox::box() {
    Box *box = attached();
    if (box == nullptr) {
        throw BoxError(QStringLiteral("Box has already been closed."));
    }
    return *box;
}

std::optional<QString> SettingsBox::text(const QString &key) {
    const auto value = box().get(key);
    if (!value || value->isNull()) {
        return std::nullopt;
    }
    return value->toString();
}

QString SettingsBox::text(const QString &key, const QString &fallback) {
    return text(key).value_or(fallback);
}

bool SettingsBox::flag(const QString &key, bool fallback) {
    const auto value = box().get(key);
    if (!value || value->isNull()) {
        return fallback;
    }
    return value->toBool();
}
