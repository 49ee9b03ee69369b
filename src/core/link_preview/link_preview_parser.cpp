/*
 * Turns the bytes of a fetched page into the fields of a link card by matching patterns, without
 * building an HTML tree. decodeBody comes first, since extractPreviewData searches the text it
 * returns. That method collects the Open Graph tags, falls back to the title element, decodes
 * entities and joins the image address to the page last. The only shared state is the patterns,
 * each compiled on first use and then reused.
 */
#include "core/link_preview/link_preview_parser.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

using RE = QRegularExpression;

const RE &headerCharset() {
    static const RE re(QStringLiteral(R"(charset=([^\s;]+))"), RE::CaseInsensitiveOption);
    return re;
}
// The part before "charset=" may cross quotes but not ">", so this also finds a charset written
// inside a content attribute of the same tag.
const RE &metaCharset() {
    static const RE re(QStringLiteral(R"(<meta[^>]*charset=["']?([^"'\s;>]+))"),
                       RE::CaseInsensitiveOption);
    return re;
}
const RE &metaContentCharset() {
    static const RE re(QStringLiteral(R"(<meta[^>]*content=["'][^"']*charset=([^"'\s;]+))"),
                       RE::CaseInsensitiveOption);
    return re;
}
// Group 1 is the name, group 2 the content. The closing quote must follow the name directly, so
// "og:image:width" does not match and cannot replace "og:image".
const RE &ogForward() {
    static const RE re(
        QStringLiteral(R"(<meta\s+[^>]*property=["']og:(\w+)["'][^>]*content=["']([^"']*)["'])"),
        RE::CaseInsensitiveOption);
    return re;
}
// Here the groups are swapped: 1 is the content, 2 the name.
const RE &ogReverse() {
    static const RE re(
        QStringLiteral(R"(<meta\s+[^>]*content=["']([^"']*)["'][^>]*property=["']og:(\w+)["'])"),
        RE::CaseInsensitiveOption);
    return re;
}
const RE &titleTag() {
    static const RE re(QStringLiteral(R"(<title[^>]*>([^<]+)</title>)"), RE::CaseInsensitiveOption);
    return re;
}
// Group 2 holds hexadecimal digits, 3 decimal digits, 4 a name. The semicolon is required, so a
// bare "&" in a query string is left alone.
const RE &entity() {
    static const RE re(QStringLiteral(R"(&(#x([0-9a-fA-F]+)|#(\d+)|(\w+));)"));
    return re;
}

// Expects lower case, which firstCapture provides.
bool isUtf8(const QString &charset) {
    return charset == QLatin1String("utf-8") || charset == QLatin1String("utf8");
}

// The charset patterns capture at least one character, so an empty result means that nothing
// matched.
QString firstCapture(const RE &re, const QString &text) {
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// The character of a numeric reference; none for code points that are not characters
// (zero, surrogates, beyond U+10FFFF), which then stay as written.
std::optional<QString> codePoint(const QString &digits, int base) {
    bool ok = false;
    const uint code = digits.toUInt(&ok, base);
    // A number too large for uint clears ok and is rejected with the rest.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    const char32_t c = code;
    // Code points above U+FFFF become two QChars: 0x1F600 gives a surrogate pair.
    return QString::fromUcs4(&c, 1);
}

std::optional<QString> namedEntity(const QString &name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("amp"))
        return QStringLiteral("&");
    if (lower == QLatin1String("lt"))
        return QStringLiteral("<");
    if (lower == QLatin1String("gt"))
        return QStringLiteral(">");
    if (lower == QLatin1String("quot"))
        return QStringLiteral("\"");
    if (lower == QLatin1String("apos"))
        return QStringLiteral("'");
    if (lower == QLatin1String("nbsp"))
        return QString(QChar(0x00A0));
    return std::nullopt;
}

}  // namespace

QString LinkPreviewParser::decodeBody(const QByteArray &body, const QString &contentType) {
    const QString fromHeader = firstCapture(headerCharset(), contentType);
    // This reading also serves to search for meta tags: their markup is ASCII, which stays legible
    // even when the page's other bytes are not UTF-8.
    const QString utf8 = QString::fromUtf8(body);
    if (isUtf8(fromHeader)) {
        return utf8;
    }
    QString declared = firstCapture(metaCharset(), utf8);
    if (declared.isEmpty()) {
        declared = firstCapture(metaContentCharset(), utf8);
    }
    if (declared.isEmpty()) {
        declared = fromHeader;
    }
    if (declared.isEmpty() || isUtf8(declared)) {
        return utf8;
    }
    // "euckr" is a common misspelling that the converter does not know.
    if (declared == QLatin1String("euckr")) {
        declared = QStringLiteral("euc-kr");
    }
    // Decodes the original bytes again, because malformed sequences are already lost in the UTF-8
    // text.
    QStringDecoder decoder(declared.toLatin1().constData());
    return decoder.isValid() ? decoder.decode(body) : utf8;
}

LinkPreviewData LinkPreviewParser::extractPreviewData(const QString &url, const QString &domain,
                                                      const QUrl &pageUrl, const QString &html) {
    const QHash<QString, QString> og = parseOgTags(html);
    const auto property = [&og](const char *name) -> std::optional<QString> {
        const auto it = og.constFind(QString::fromLatin1(name));
        return it == og.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    LinkPreviewData data = LinkPreviewData::minimal(url, domain);
    std::optional<QString> title = property("title");
    // An og:title with empty content still counts as present, so the title element is used only
    // when the tag is absent.
    if (!title) {
        title = parseTitleTag(html);
    }
    data.title = decodeHtmlEntities(title);
    data.description = decodeHtmlEntities(property("description"));
    // Entities go before the address is joined: "/a?x=1&amp;y=2" must first become "/a?x=1&y=2".
    data.imageUrl = decodeHtmlEntities(property("image"));
    if (data.imageUrl) {
        data.imageUrl = absoluteImageUrl(*data.imageUrl, pageUrl);
    }
    return data;
}

QHash<QString, QString> LinkPreviewParser::parseOgTags(const QString &html) {
    QHash<QString, QString> tags;
    for (const QRegularExpressionMatch &m : ogForward().globalMatch(html)) {
        tags.insert(m.captured(1), m.captured(2));
    }
    for (const QRegularExpressionMatch &m : ogReverse().globalMatch(html)) {
        if (!tags.contains(m.captured(2))) {
            tags.insert(m.captured(2), m.captured(1));
        }
    }
    return tags;
}

std::optional<QString> LinkPreviewParser::parseTitleTag(const QString &html) {
    const QRegularExpressionMatch m = titleTag().match(html);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return m.captured(1).trimmed();
}

// One pass that never rescans its output, so "&amp;lt;" becomes "&lt;" and not "<". `last` marks
// the end of the previous match, and the text between matches is copied as it is.
std::optional<QString> LinkPreviewParser::decodeHtmlEntities(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString out;
    out.reserve(text->size());
    qsizetype last = 0;
    for (const QRegularExpressionMatch &m : entity().globalMatch(*text)) {
        out += QStringView(*text).mid(last, m.capturedStart() - last);
        std::optional<QString> replacement;
        // A group that took no part in the match has length 0, which tells the three forms apart.
        if (m.capturedLength(2) > 0) {
            replacement = codePoint(m.captured(2), 16);
        } else if (m.capturedLength(3) > 0) {
            replacement = codePoint(m.captured(3), 10);
        } else {
            replacement = namedEntity(m.captured(4));
        }
        out += replacement ? *replacement : m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(*text).mid(last);
    return out;
}

QString LinkPreviewParser::absoluteImageUrl(const QString &image, const QUrl &pageUrl) {
    if (image.startsWith(QLatin1String("http"))) {
        return image;
    }
    // Must be tested before the single slash, which would match too and put the page's host in
    // front of another host.
    if (image.startsWith(QLatin1String("//"))) {
        return pageUrl.scheme() + QLatin1Char(':') + image;
    }
    if (image.startsWith(QLatin1Char('/'))) {
        return pageUrl.scheme() + QStringLiteral("://") + pageUrl.host() + image;
    }
    return image;
}
