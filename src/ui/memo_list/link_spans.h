#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// A memo text cut into plain runs, web addresses and hashtags, in text order.
class LinkSpans {
public:
    enum class Type { plain, url, hashtag };
    struct Span {
        Type type = Type::plain;
        QString text;
        bool operator==(const Span &) const = default;
    };

    // "http://" or "https://" and a run without white space or < > [ ] { } | \ ^ ` ".
    // The composer finds addresses with the same pattern.
    static const QRegularExpression &urlPattern();
    // A number sign and a run without white space, trailing punctuation included.
    static const QRegularExpression &hashtagPattern();

    // Addresses win over hashtags inside them; a match that starts inside one already
    // taken is dropped, so "#tag" directly followed by an address stays one hashtag.
    static QList<Span> build(const QString &text);
};
