#pragma once

#include "core/common/text_range.h"
#include "core/security/locked_span.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

class SecurityService;

// Secured spans in stored memo text. Each span is replaced by the marker
// "{{SECURED:" k "}}", where k indexes Memo::encryptedSegments; markers are numbered
// 0, 1, 2, ... in text order.
class SecuredMarkers {
public:
    using Transform = std::function<QString(const QString &)>;

    struct Saved {
        QString content;
        QStringList segments;
    };
    struct Restored {
        QString text;
        QList<TextRange> securedRanges;
        QList<LockedSpan> lockedSpans;
    };

    static QString marker(qsizetype index);
    // Matches one marker; capture 1 is its index.
    static const QRegularExpression &pattern();
    static bool containsMarker(const QString &content);
    // The content with "***" in place of every marker, for renderings that do not
    // decrypt.
    static QString masked(const QString &content);
    // The content as search sees it: each marker becomes one character no query
    // holds, so a query matches neither the marker's own text nor across it.
    static QString searchable(const QString &content);

    // The editor text trimmed of surrounding white space, each secured range (ranges
    // as the editor holds them: sorted, disjoint) replaced by its marker and sealed
    // with `encrypt` into the segment of the same index.
    static Saved save(const QString &text, const QList<TextRange> &securedRanges,
                      const Transform &encrypt);
    // Sealed under the working key of `security`.
    static Saved save(const QString &text, const QList<TextRange> &securedRanges,
                      const SecurityService &security);
    // As above, and each locked span (sorted, disjoint) replaced by a marker whose
    // segment is the span's own, unchanged. Secured ranges give up the characters of
    // the locked spans inside them.
    static Saved save(const QString &text, const QList<TextRange> &securedRanges,
                      const QList<LockedSpan> &lockedSpans, const Transform &encrypt);
    static Saved save(const QString &text, const QList<TextRange> &securedRanges,
                      const QList<LockedSpan> &lockedSpans, const SecurityService &security);

    // Markers replaced by the opening of their segment, and the spans they became. A
    // marker whose segment does not open becomes a locked span holding that segment;
    // a marker without a segment stays as it is.
    static Restored restore(const QString &content, const QStringList &segments,
                            const Transform &decrypt);
    static Restored restore(const QString &content, const QStringList &segments,
                            const SecurityService &security);
};
