/*
 * Feeds texts to SensitiveDetector::detect and compares the complete result, in order, with
 * hand-computed matches. The table near the end supplies name, text, enabled categories and
 * expected matches to one parameterized test body, which also turns the UTF-8 literals into
 * QString. Expected offsets therefore count UTF-16 units, not bytes. A separate test passes
 * excluded ranges and checks what counts as an overlap.
 */
#include "core/security/sensitive_detector.h"

#include <gtest/gtest.h>

namespace {

using Category = SensitiveCategory;

// Phone and email are left out, so cases with this set also show what happens to text of a
// category that is switched off.
const QSet<Category> kDefaults{Category::nationalId, Category::cardNumber, Category::bankAccount};
const QSet<Category> kAll{Category::phone, Category::nationalId, Category::bankAccount,
                          Category::cardNumber, Category::email};

struct Case {
    const char *name;
    const char *text;
    QSet<Category> enabled;
    QList<SensitiveMatch> expected;
};

// The end is exclusive and derived from the UTF-16 length: start 3 with the 14 characters of
// "900101-1234567" gives {3, 17}.
SensitiveMatch match(Category category, qsizetype start, const char *text) {
    const QString matched = QString::fromUtf8(text);
    return {category, {start, start + matched.size()}, matched};
}

class SensitiveDetectorTest : public ::testing::TestWithParam<Case> {};

std::string describe(const QList<SensitiveMatch> &matches) {
    std::string out;
    for (const SensitiveMatch &m : matches) {
        out += sensitiveCategoryName(m.category).toStdString() + "[" +
               std::to_string(m.range.start) + "," + std::to_string(m.range.end) + ") ";
    }
    return out;
}

}  // namespace

TEST_P(SensitiveDetectorTest, detect) {
    const Case &c = GetParam();
    const QList<SensitiveMatch> found =
        SensitiveDetector::detect(QString::fromUtf8(c.text), c.enabled);
    EXPECT_EQ(found, c.expected) << describe(found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SensitiveDetectorTest,
    ::testing::Values(
        Case{"nationalId",
             "id 900101-1234567.",
             kDefaults,
             {match(Category::nationalId, 3, "900101-1234567")}},
        Case{"nationalIdSeventhDigit5_matchesNothing", "900101-5234567", kAll, {}},
        Case{"nationalIdInsideLongerDigits_matchesNothing", "1900101-1234567", kDefaults, {}},
        Case{"cardBeatsBankAccount",
             "1234-5678-9012-3456",
             kDefaults,
             {match(Category::cardNumber, 0, "1234-5678-9012-3456")}},
        Case{"cardWithSpaces",
             "pay 1234 5678 9012 3456",
             kDefaults,
             {match(Category::cardNumber, 4, "1234 5678 9012 3456")}},
        Case{"sixteenDigitsWithoutSeparators_matchNothing", "1234567890123456", kAll, {}},
        Case{"disabledCardStillHidesBankAccount",
             "1234-5678-9012-3456",
             {Category::bankAccount},
             {}},
        Case{"disabledPhoneHidesBankAccount", "010-1234-5678", kDefaults, {}},
        Case{"enabledPhone", "010-1234-5678", kAll, {match(Category::phone, 0, "010-1234-5678")}},
        Case{"mobileWithoutSeparators",
             "call 01012345678",
             kAll,
             {match(Category::phone, 5, "01012345678")}},
        Case{"landlineWithAreaCode",
             "031-123-4567",
             kAll,
             {match(Category::phone, 0, "031-123-4567")}},
        Case{"thirteenDigitsFrom010_matchNothing", "0101234567890", kAll, {}},
        Case{"bankAccountWithFourthGroup",
             "acct 110-123-456789-12",
             kDefaults,
             {match(Category::bankAccount, 5, "110-123-456789-12")}},
        Case{"emailOnlyWhenEnabled", "a.b+c@mail.example.com", kDefaults, {}},
        Case{"emailSortedAmongOthers",
             "x@y.io 900101-2234567 a@b.co",
             kAll,
             {match(Category::email, 0, "x@y.io"), match(Category::nationalId, 7, "900101-2234567"),
              match(Category::email, 22, "a@b.co")}},
        Case{"offsetsAreUtf16",
             "😀 900101-1234567",
             kDefaults,
             {match(Category::nationalId, 3, "900101-1234567")}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(SensitiveDetectorExclusionTest, detect_matchOverlappingExcludedRange_isDropped) {
    const QString text = QStringLiteral("900101-1234567 and 900202-2234567");
    // One excluded character inside the first match, which spans 0 to 14, drops that match whole.
    // The second starts after " and " at 14 + 5 = 19.
    const QList<SensitiveMatch> found = SensitiveDetector::detect(text, kDefaults, {{3, 4}});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].range, (TextRange{19, 33}));
    // A range that only touches a match does not overlap it.
    EXPECT_EQ(SensitiveDetector::detect(text, kDefaults, {{14, 19}}).size(), 2);
}
