// Any text: sensitive-text detection gives sorted, disjoint ranges inside the text that
// hold the matched text; reading secured markers (the input's text before its first NUL
// byte is the stored content, the rest its segments, one per line) gives ranges and
// locked spans inside the restored text, each list sorted and disjoint.
#include "core/common/text_range.h"
#include "core/security/crypto_error.h"
#include "core/security/secured_markers.h"
#include "core/security/sensitive_detector.h"
#include "fuzz/fuzz_support.h"

#include <QSet>

namespace {

void requireOrderedWithin(const QList<TextRange> &ranges, qsizetype length, const char *what) {
    qsizetype end = 0;
    for (const TextRange &range : ranges) {
        FuzzSupport::require(range.start >= end && range.start < range.end && range.end <= length,
                             what);
        end = range.end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const FuzzSupport::Split input = FuzzSupport::splitAtNul(data, size);

    const QString text = QString::fromUtf8(input.head + input.tail);
    const QSet<SensitiveCategory> all{SensitiveCategory::phone, SensitiveCategory::nationalId,
                                      SensitiveCategory::bankAccount, SensitiveCategory::cardNumber,
                                      SensitiveCategory::email};
    QList<TextRange> found;
    for (const SensitiveMatch &match : SensitiveDetector::detect(text, all)) {
        FuzzSupport::require(
            match.text == text.mid(match.range.start, match.range.end - match.range.start),
            "a match holds the text of its range");
        found.append(match.range);
    }
    requireOrderedWithin(found, text.size(), "matches sorted, disjoint and inside the text");

    const QString content = QString::fromUtf8(input.head);
    const QStringList segments = QString::fromUtf8(input.tail).split(u'\n');
    // Segments that open are their own plain text; the rest stay locked.
    const auto open = [](const QString &segment) {
        if (segment.startsWith(u'!')) {
            throw CryptoError(QStringLiteral("locked"));
        }
        return segment;
    };
    const SecuredMarkers::Restored restored = SecuredMarkers::restore(content, segments, open);
    requireOrderedWithin(restored.securedRanges, restored.text.size(),
                         "secured ranges sorted, disjoint and inside the text");
    QList<TextRange> locked;
    for (const LockedSpan &span : restored.lockedSpans) {
        locked.append(span.range);
    }
    requireOrderedWithin(locked, restored.text.size(),
                         "locked spans sorted, disjoint and inside the text");
    return 0;
}
