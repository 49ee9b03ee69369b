// A fetched page of any bytes under any declared content type (the input's text before
// its first NUL byte): decoding and every extraction step finish without a crash, and
// what they extract is no longer than the page.
#include "core/link_preview/link_preview_parser.h"
#include "fuzz/fuzz_support.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const FuzzSupport::Split input = FuzzSupport::splitAtNul(data, size);
    const QString contentType = QString::fromLatin1(input.head);
    const QString html = LinkPreviewParser::decodeBody(input.tail, contentType);
    const QUrl pageUrl(QStringLiteral("https://example.org/a/page.html"));
    const LinkPreviewData preview =
        LinkPreviewParser::extractPreviewData(pageUrl.toString(), pageUrl.host(), pageUrl, html);
    for (const std::optional<QString> &text : {preview.title, preview.description}) {
        FuzzSupport::require(!text || text->size() <= html.size(),
                             "extracted text is no longer than the page");
    }
    LinkPreviewParser::parseOgTags(html);
    LinkPreviewParser::parseTitleTag(html);
    LinkPreviewParser::decodeHtmlEntities(html);
    return 0;
}
