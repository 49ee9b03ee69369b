/*
 * Converts a link preview to and from a keyed BoxMap; both directions share the key constants, so
 * changing one leaves maps written with the old key unreadable or incomplete.
 */
#include "core/link_preview/link_preview_data.h"

namespace {

const QString kUrl = QStringLiteral("url");
const QString kTitle = QStringLiteral("title");
const QString kDescription = QStringLiteral("description");
const QString kImageUrl = QStringLiteral("imageUrl");
const QString kDomain = QStringLiteral("domain");

BoxValue optionalText(const std::optional<QString> &text) {
    return text ? BoxValue(*text) : BoxValue();
}

// The first entry with the key decides: a value that is not a string gives nullopt even if a later
// duplicate holds text, and callers cannot tell that from a missing key.
std::optional<QString> readText(const BoxMap &map, const QString &key) {
    for (const auto &[k, v] : map) {
        if (k.kind() == BoxValue::Kind::string && k.toString() == key) {
            if (v.kind() == BoxValue::Kind::string) {
                return v.toString();
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

LinkPreviewData LinkPreviewData::minimal(const QString &url, const QString &domain) {
    LinkPreviewData data;
    data.url = url;
    data.domain = domain;
    return data;
}

// An unset optional field keeps its key, paired with a default BoxValue, so the map always has
// five entries.
BoxValue LinkPreviewData::toMap() const {
    return BoxValue(BoxMap{{BoxValue(kUrl), BoxValue(url)},
                           {BoxValue(kTitle), optionalText(title)},
                           {BoxValue(kDescription), optionalText(description)},
                           {BoxValue(kImageUrl), optionalText(imageUrl)},
                           {BoxValue(kDomain), BoxValue(domain)}});
}

std::optional<LinkPreviewData> LinkPreviewData::fromMap(const BoxValue &value) {
    if (value.kind() != BoxValue::Kind::map) {
        return std::nullopt;
    }
    const BoxMap map = value.toMap();
    const std::optional<QString> url = readText(map, kUrl);
    const std::optional<QString> domain = readText(map, kDomain);
    // Both url and domain must be present as strings, though they may be empty; a missing or
    // mistyped title only leaves that field unset.
    if (!url || !domain) {
        return std::nullopt;
    }
    LinkPreviewData data = minimal(*url, *domain);
    data.title = readText(map, kTitle);
    data.description = readText(map, kDescription);
    data.imageUrl = readText(map, kImageUrl);
    return data;
}
