#pragma once

#include "core/common/text_range.h"
#include "core/security/sensitive_match.h"

#include <QList>
#include <QSet>
#include <QString>

class AppSettings;

// Finds text that looks like an identity, card, phone or bank-account number or an
// e-mail address. Pattern matches are taken as they are: no checksums.
class SensitiveDetector {
public:
    // Matches of the enabled categories, sorted by start. Matches overlapping an
    // excluded range are dropped; where matches overlap, the stronger category wins
    // (nationalId, cardNumber, phone, bankAccount, email), and a disabled category
    // still hides the weaker matches it overlaps.
    static QList<SensitiveMatch> detect(const QString &text, const QSet<SensitiveCategory> &enabled,
                                        const QList<TextRange> &excluded = {});

    // The categories whose detection switch is on in the settings.
    static QSet<SensitiveCategory> enabledCategories(const AppSettings &settings);
};
