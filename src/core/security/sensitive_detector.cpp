/*
 * Runs five regular expressions over a text, settles overlaps between their matches, and only then
 * drops the categories that are switched off. A pattern's place in the table is its priority, so
 * reordering the table changes which category wins. The detector keeps no state between calls; the
 * table is built on first use and only read afterwards.
 */
#include "core/security/sensitive_detector.h"

#include "core/settings/app_settings.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

struct Pattern {
    SensitiveCategory category;
    QRegularExpression expression;
};

// Strongest first: the order in which overlapping matches are decided.
const std::array<Pattern, 5> &patterns() {
    // The digit guards at both ends of the number patterns stop a match inside a longer run:
    // "1234567-1234567" holds no nationalId, although its last six digits before the hyphen would
    // fit.
    static const std::array<Pattern, 5> all{{
        {SensitiveCategory::nationalId,
         QRegularExpression(QStringLiteral(R"((?<!\d)\d{6}-[1-4]\d{6}(?!\d))"))},
        {SensitiveCategory::cardNumber,
         QRegularExpression(QStringLiteral(R"((?<!\d)\d{4}[-\s]\d{4}[-\s]\d{4}[-\s]\d{4}(?!\d))"))},
        {SensitiveCategory::phone,
         QRegularExpression(QStringLiteral(
             R"((?<!\d)(?:010[-.\s]?\d{4}[-.\s]?\d{4}|0(?:2[-.\s]?\d{3,4}|[3-6]\d[-.\s]?\d{3,4})[-.\s]?\d{4})(?!\d))"))},
        {SensitiveCategory::bankAccount,
         QRegularExpression(
             QStringLiteral(R"((?<!\d)\d{2,6}-\d{2,6}-\d{2,6}(?:-\d{1,4})?(?!\d))"))},
        {SensitiveCategory::email,
         QRegularExpression(QStringLiteral(R"([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,})"))},
    }};
    return all;
}

// Keeps the table index beside the match because strength follows the table, not the order of the
// enum.
struct Candidate {
    int priority;  // index into patterns(); lower is stronger
    SensitiveMatch match;
};

}  // namespace

QList<SensitiveMatch> SensitiveDetector::detect(const QString &text,
                                                const QSet<SensitiveCategory> &enabled,
                                                const QList<TextRange> &excluded) {
    QList<Candidate> collected;
    for (int priority = 0; priority < int(patterns().size()); ++priority) {
        const Pattern &pattern = patterns()[priority];
        for (const QRegularExpressionMatch &m : pattern.expression.globalMatch(text)) {
            const TextRange range{m.capturedStart(), m.capturedEnd()};
            const bool isExcluded =
                std::any_of(excluded.cbegin(), excluded.cend(),
                            [&](const TextRange &r) { return r.overlaps(range); });
            // An excluded match is dropped before overlaps are settled, so unlike a disabled
            // category it hides nothing.
            if (!isExcluded) {
                collected.append({priority, {pattern.category, range, m.captured()}});
            }
        }
    }

    QList<Candidate> accepted;
    for (const Candidate &candidate : collected) {
        // "010-1234-5678" fits both phone (index 2) and bankAccount (index 3). Phone is collected
        // first and accepted, so the bankAccount candidate over the same range is skipped here.
        const bool hidden =
            std::any_of(accepted.cbegin(), accepted.cend(), [&](const Candidate &a) {
                return a.priority <= candidate.priority &&
                       a.match.range.overlaps(candidate.match.range);
            });
        if (hidden) {
            continue;
        }
        accepted.removeIf([&](const Candidate &a) {
            return a.priority > candidate.priority && a.match.range.overlaps(candidate.match.range);
        });
        accepted.append(candidate);
    }

    // Filtering before this point would report that same number as a bankAccount whenever phone is
    // switched off.
    QList<SensitiveMatch> result;
    for (const Candidate &candidate : accepted) {
        if (enabled.contains(candidate.match.category)) {
            result.append(candidate.match);
        }
    }
    // Matches arrive grouped by pattern, not by position, hence the sort.
    std::stable_sort(result.begin(), result.end(),
                     [](const SensitiveMatch &a, const SensitiveMatch &b) {
                         return a.range.start < b.range.start;
                     });
    return result;
}

QSet<SensitiveCategory> SensitiveDetector::enabledCategories(const AppSettings &settings) {
    QSet<SensitiveCategory> enabled;
    for (const Pattern &pattern : patterns()) {
        if (settings.getSensitiveDetection(sensitiveCategoryName(pattern.category))) {
            enabled.insert(pattern.category);
        }
    }
    return enabled;
}
