/*
 * Swaps the protected spans of a memo's text for numbered markers and back. save turns text and
 * spans into content plus a segment list in which marker k belongs to entry k, and restore follows
 * that number back. A segment that does not open returns as a locked span, which the next save
 * writes out unchanged, so editing around it does not lose it. Both directions replace from the
 * last span to the first, since a replacement shifts everything after it.
 */
#include "core/security/secured_markers.h"

#include "core/security/crypto_error.h"
#include "core/security/security_service.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcMarkers, "tarno.security.markers")

}  // namespace

const QRegularExpression &SecuredMarkers::pattern() {
    // Compiled once, on first use; the returned reference stays valid until the program ends.
    static const QRegularExpression pattern(QStringLiteral(R"(\{\{SECURED:(\d+)\}\})"));
    return pattern;
}

QString SecuredMarkers::marker(qsizetype index) {
    // Has to agree with pattern() and with the prefix searchable() tests for: index 3 gives
    // "{{SECURED:3}}".
    return QStringLiteral("{{SECURED:") + QString::number(index) + QStringLiteral("}}");
}

bool SecuredMarkers::containsMarker(const QString &content) {
    return pattern().match(content).hasMatch();
}

QString SecuredMarkers::masked(const QString &content) {
    QString out = content;
    return out.replace(pattern(), QStringLiteral("***"));
}

QString SecuredMarkers::searchable(const QString &content) {
    // Most memos hold no marker; they skip the pattern.
    if (!content.contains(u"{{SECURED:")) {
        return content;
    }
    QString out = content;
    return out.replace(pattern(), QString(QChar::ObjectReplacementCharacter));
}

SecuredMarkers::Saved SecuredMarkers::save(const QString &text,
                                           const QList<TextRange> &securedRanges,
                                           const Transform &encrypt) {
    return save(text, securedRanges, {}, encrypt);
}

SecuredMarkers::Saved SecuredMarkers::save(const QString &text,
                                           const QList<TextRange> &securedRanges,
                                           const SecurityService &security) {
    return save(text, securedRanges, {}, security);
}

SecuredMarkers::Saved SecuredMarkers::save(const QString &text,
                                           const QList<TextRange> &securedRanges,
                                           const QList<LockedSpan> &lockedSpans,
                                           const SecurityService &security) {
    // encryptText throws std::logic_error without a working key; it passes through save, and the
    // caller's text is untouched.
    return save(text, securedRanges, lockedSpans,
                [&security](const QString &plain) { return security.encryptText(plain); });
}

SecuredMarkers::Saved SecuredMarkers::save(const QString &text,
                                           const QList<TextRange> &securedRanges,
                                           const QList<LockedSpan> &lockedSpans,
                                           const Transform &encrypt) {
    const QString trimmed = text.trimmed();
    // Ranges count from the untrimmed text, so the white space cut from the front is subtracted:
    // in "  abc", 2..4 becomes 0..2.
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace()) {
        ++lead;
    }
    struct Piece {
        TextRange range;
        const QString *segment;  // null: sealed from the text
    };
    QList<Piece> pieces;
    const auto add = [&](const TextRange &range, const QString *segment) {
        const TextRange moved{std::clamp<qsizetype>(range.start - lead, 0, trimmed.size()),
                              std::clamp<qsizetype>(range.end - lead, 0, trimmed.size())};
        // A range that covered only trimmed white space is empty by now and gets neither marker
        // nor segment.
        if (!moved.isEmpty()) {
            pieces.append({moved, segment});
        }
    };
    for (const TextRange &range : securedRanges) {
        for (const TextRange &part : LockedSpan::outside(range, lockedSpans)) {
            add(part, nullptr);
        }
    }
    for (const LockedSpan &span : lockedSpans) {
        add(span.range, &span.segment);
    }
    // Secured parts were added before locked spans, so only sorting makes the index follow text
    // order. A secured 0..10 around a locked 4..6 gives pieces 0..4, 4..6 and 6..10, numbered 0, 1
    // and 2.
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece &a, const Piece &b) { return a.range.start < b.range.start; });

    Saved saved{trimmed, {}};
    // Last to first, so that earlier offsets stay valid while spans are replaced.
    for (qsizetype index = pieces.size() - 1; index >= 0; --index) {
        const Piece &piece = pieces[index];
        const TextRange &range = piece.range;
        // Prepending while walking backwards puts each segment at the position its marker names.
        // The plain text must be read before the replacement below overwrites it.
        saved.segments.prepend(piece.segment
                                   ? *piece.segment
                                   : encrypt(saved.content.mid(range.start, range.length())));
        saved.content.replace(range.start, range.length(), marker(index));
    }
    return saved;
}

SecuredMarkers::Restored SecuredMarkers::restore(const QString &content,
                                                 const QStringList &segments,
                                                 const Transform &decrypt) {
    struct Found {
        qsizetype start;
        qsizetype length;
        std::optional<QString> plain;  // the opened text
        const QString *locked;         // the segment that did not open, or null
    };
    QList<Found> found;
    // All markers are located before anything is replaced, so an opened text that itself looks
    // like a marker is not opened in turn.
    for (const QRegularExpressionMatch &m : pattern().globalMatch(content)) {
        bool ok = false;
        const qsizetype index = m.captured(1).toLongLong(&ok);
        Found marker{m.capturedStart(), m.capturedLength(), std::nullopt, nullptr};
        // `ok` is false for a number too large for 64 bits, and the pattern admits no sign, so no
        // lower bound is needed. A marker failing this test has neither `plain` nor `locked` and
        // stays as literal text.
        if (ok && index < segments.size()) {
            // Only a CryptoError locks a single marker; other exceptions, such as the
            // std::logic_error of decryptText without a working key, end the whole restore.
            try {
                marker.plain = decrypt(segments[index]);
            } catch (const CryptoError &error) {
                qCWarning(lcMarkers).noquote()
                    << "[SecurityService] restore marker" << index << "locked:" << error.message();
                marker.locked = &segments[index];
            }
        }
        found.append(marker);
    }

    const QString token = LockedSpan::kToken.toString();
    Restored restored{content, {}, {}};
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (it->locked || it->plain) {
            restored.text.replace(it->start, it->length, it->locked ? token : *it->plain);
        }
    }
    // Sum of the length changes so far, which turns offsets in `content` into offsets in the
    // restored text. If a 13-character marker at 1 opens to "xyz", its range is 1..4 and the shift
    // -10, so a marker at 15 lands at 5.
    qsizetype shift = 0;
    for (const Found &marker : std::as_const(found)) {
        if (!marker.locked && !marker.plain) {
            continue;
        }
        const QString &text = marker.locked ? token : *marker.plain;
        const TextRange range{marker.start + shift, marker.start + shift + text.size()};
        if (marker.locked) {
            restored.lockedSpans.append({range, *marker.locked});
        } else if (!range.isEmpty()) {
            // An empty plain text removes its marker but records no range, as the editor holds
            // only non-empty ones.
            restored.securedRanges.append(range);
        }
        shift += text.size() - marker.length;
    }
    return restored;
}

SecuredMarkers::Restored SecuredMarkers::restore(const QString &content,
                                                 const QStringList &segments,
                                                 const SecurityService &security) {
    // decryptText also tries the retired keys, so a marker becomes locked only when none of the
    // held keys opens its segment.
    return restore(content, segments,
                   [&security](const QString &segment) { return security.decryptText(segment); });
}
