/*
 * Converts between a text with secured ranges and its stored form, where each range is replaced by
 * a numbered marker and its encrypted text sits in a separate list. A marker's number is its
 * segment's index in that list, so content and segments must be stored together and in the same
 * order. save() builds the pair; restore() puts the decrypted segments back and works out the
 * ranges anew. The cipher is passed in as a function, and the shorter overloads supply the one
 * from SecurityService.
 */
#include "controllers/secured_markers.h"

#include "services/crypto_error.h"
#include "services/security_service.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcMarkers, "tarno.security.markers")

const QRegularExpression &markerPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(\{\{SECURED:(\d+)\}\})"));
    return pattern;
}

}  // namespace

QString SecuredMarkers::marker(qsizetype index) {
    return QStringLiteral("{{SECURED:") + QString::number(index) + QStringLiteral("}}");
}

bool SecuredMarkers::containsMarker(const QString &content) {
    return markerPattern().match(content).hasMatch();
}

QString SecuredMarkers::masked(const QString &content) {
    static const QRegularExpression anyMarker(QStringLiteral(R"(\{\{SECURED:\d+\}\})"));
    QString out = content;
    // Each marker becomes the same three stars, so the result shows neither its number nor the
    // length of the hidden text.
    return out.replace(anyMarker, QStringLiteral("***"));
}

SecuredMarkers::Saved SecuredMarkers::save(const QString &text,
                                           const QList<TextRange> &securedRanges,
                                           const Transform &encrypt) {
    const QString trimmed = text.trimmed();
    // The ranges refer to the untrimmed text and must move left by the white space removed in
    // front. In "  ab cd " the range 5–7 becomes 3–5.
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace()) {
        ++lead;
    }
    QList<TextRange> ranges;
    for (const TextRange &range : securedRanges) {
        // A range reaching into the trimmed white space is cut to what remains; one lying wholly
        // in it becomes empty and is dropped.
        const TextRange moved{std::clamp<qsizetype>(range.start - lead, 0, trimmed.size()),
                              std::clamp<qsizetype>(range.end - lead, 0, trimmed.size())};
        if (!moved.isEmpty()) {
            ranges.append(moved);
        }
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const TextRange &a, const TextRange &b) { return a.start < b.start; });

    Saved saved{trimmed, {}};
    // Last to first, so that earlier offsets stay valid while spans are replaced.
    for (qsizetype index = ranges.size() - 1; index >= 0; --index) {
        const TextRange &range = ranges[index];
        saved.segments.prepend(encrypt(saved.content.mid(range.start, range.length())));
        saved.content.replace(range.start, range.length(), marker(index));
    }
    return saved;
}

SecuredMarkers::Saved SecuredMarkers::save(const QString &text,
                                           const QList<TextRange> &securedRanges) {
    return save(text, securedRanges, &SecurityService::encryptText);
}

SecuredMarkers::Restored SecuredMarkers::restore(const QString &content,
                                                 const QStringList &segments,
                                                 const Transform &decrypt) {
    struct Found {
        qsizetype start;
        qsizetype length;
        std::optional<QString> plain;  // none: the marker stays
    };
    QList<Found> found;
    // All markers are located in the stored content before any is replaced, so decrypted text that
    // happens to look like a marker is not expanded in turn.
    for (const QRegularExpressionMatch &m : markerPattern().globalMatch(content)) {
        bool ok = false;
        const qsizetype index = m.captured(1).toLongLong(&ok);
        Found marker{m.capturedStart(), m.capturedLength(), std::nullopt};
        // A number too large to convert, or one with no segment, leaves its marker in the text.
        if (ok && index < segments.size()) {
            try {
                // A segment that fails with CryptoError keeps its marker while the others are
                // still restored; any other exception reaches the caller.
                marker.plain = decrypt(segments[index]);
            } catch (const CryptoError &error) {
                qCWarning(lcMarkers).noquote()
                    << "[SecurityService] restore marker" << index << "kept:" << error.message();
            }
        }
        found.append(marker);
    }

    Restored restored{content, {}};
    // Replaced from the back, so the recorded offsets of earlier markers stay valid.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (it->plain) {
            restored.text.replace(it->start, it->length, *it->plain);
        }
    }
    // Sums how far the replacements so far have moved the text. With "ab" and "cd" for two
    // 13-character markers parted by a space, the first range is 0–2 and shift becomes -11, so the
    // second marker, at 14, yields 3–5.
    qsizetype shift = 0;
    for (const Found &marker : std::as_const(found)) {
        if (!marker.plain) {
            continue;
        }
        const qsizetype start = marker.start + shift;
        // An empty segment gets no range, as ranges are never empty, but its vanished marker still
        // counts in shift.
        if (!marker.plain->isEmpty()) {
            restored.securedRanges.append({start, start + marker.plain->size()});
        }
        shift += marker.plain->size() - marker.length;
    }
    return restored;
}

SecuredMarkers::Restored SecuredMarkers::restore(const QString &content,
                                                 const QStringList &segments) {
    return restore(content, segments, &SecurityService::decryptText);
}
