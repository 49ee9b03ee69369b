#pragma once

#include "core/box/box_value.h"

#include <QString>

#include <optional>

// A small preview of a web page for a link card.
struct LinkPreviewData {
    QString url;  // as requested
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    QString domain;  // host of url, or the whole url when it does not parse

    // Only url and domain: what a card shows when nothing could be fetched.
    static LinkPreviewData minimal(const QString &url, const QString &domain);

    // Stored form in the "linkCache" box: a map with the keys "url", "title",
    // "description", "imageUrl" and "domain", absent fields as null.
    BoxValue toMap() const;
    // None when "url" or "domain" is not a text.
    static std::optional<LinkPreviewData> fromMap(const BoxValue &value);

    bool operator==(const LinkPreviewData &) const = default;
};
