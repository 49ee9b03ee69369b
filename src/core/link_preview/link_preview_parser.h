#pragma once

#include "core/link_preview/link_preview_data.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// Reads a preview out of a fetched page: charset, Open Graph tags, title element and
// HTML entities. Pure functions, so each rule can be checked on its own.
class LinkPreviewParser {
public:
    // The page text. A "utf-8" charset in `contentType` wins; otherwise the charset
    // declared by the page's meta tags, else the one in `contentType`, is used when
    // known (EUC-KR included); anything else is read as UTF-8, malformed sequences
    // replaced.
    static QString decodeBody(const QByteArray &body, const QString &contentType);

    // Title (Open Graph, else the title element), description and image (made
    // absolute against `pageUrl`), entities decoded; url and domain as given.
    static LinkPreviewData extractPreviewData(const QString &url, const QString &domain,
                                              const QUrl &pageUrl, const QString &html);

    // og:NAME → content. Tags with property before content win over the reverse order;
    // among those of one order the last wins for the first and the first for the second.
    static QHash<QString, QString> parseOgTags(const QString &html);
    // The first title element, trimmed; none when absent.
    static std::optional<QString> parseTitleTag(const QString &html);
    // amp, lt, gt, quot, apos, nbsp and numeric references; other names stay as written.
    static std::optional<QString> decodeHtmlEntities(const std::optional<QString> &text);
    // "//x" and "/x" joined to the page's scheme (and host); anything else unchanged.
    static QString absoluteImageUrl(const QString &image, const QUrl &pageUrl);
};
