/*
 * Drives the text controller through whole-text updates and checks how its secured ranges and
 * locked spans follow, then how buildTextSpan cuts the text into coloured runs. Ranges are
 * half-open, counted in UTF-16 units. Text has to be set before ranges or spans are added, since
 * both refer to positions in it and a locked span is accepted only where its token stands. Three
 * parameterized suites cover marking, edits around a secured range and edits around a locked span;
 * single tests cover drawing, removal and change signals.
 */
#include "core/security/secure_text_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Ranges = QList<TextRange>;

std::string describe(const Ranges &ranges) {
    std::string out;
    for (const TextRange &r : ranges) {
        out += "[" + std::to_string(r.start) + "," + std::to_string(r.end) + ") ";
    }
    return out;
}

// Marks are applied in the listed order, and expected is the whole list afterwards. The name
// becomes part of the test name, so it must be unique in its table and made of letters, digits or
// underscores.
struct MarkCase {
    const char *name;
    Ranges marks;
    Ranges expected;
};

class MarkSecuredTest : public ::testing::TestWithParam<MarkCase> {};

}  // namespace

TEST_P(MarkSecuredTest, markSecured) {
    SecureTextEditingController controller;
    // Forty characters are enough for the ranges in the table to lie inside the text, so clamping
    // plays no part here.
    controller.setText(QString(40, QLatin1Char('x')));
    for (const TextRange &mark : GetParam().marks) {
        controller.markSecured(mark);
    }
    EXPECT_EQ(controller.securedRanges(), GetParam().expected)
        << describe(controller.securedRanges());
}

// Ranges that overlap or merely touch become one, and the list stays sorted by start whatever the
// marking order. In the bridging case [2,11) overlaps both [0,3) and [10,12), giving [0,12).
// Ranges that are empty, reversed or start below zero leave the list unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkSecuredTest,
    ::testing::Values(MarkCase{"touchingRangesMerge", {{2, 5}, {5, 8}}, {{2, 8}}},
                      MarkCase{"enclosingSelectionSwallows", {{10, 12}, {0, 20}}, {{0, 20}}},
                      MarkCase{
                          "bridgingSelectionMergesBoth", {{0, 3}, {10, 12}, {2, 11}}, {{0, 12}}},
                      MarkCase{"separateRangesStaySorted", {{10, 12}, {0, 3}}, {{0, 3}, {10, 12}}},
                      MarkCase{"emptyOrNegativeIgnored", {{4, 4}, {-1, 3}, {5, 3}}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct EditCase {
    const char *name;
    QString newText;
    Ranges expected;
};

class AdjustRangesTest : public ::testing::TestWithParam<EditCase> {};

const QString kTwelveLetters = QStringLiteral("abcdefghijkl");

}  // namespace

// setText receives just the new text, so the edit has to be worked out by comparing it with the
// old one. The secured range [5,10) covers "fghij" at the start of each case.
TEST_P(AdjustRangesTest, setText_movesKeepsOrDropsRange) {
    SecureTextEditingController controller;
    controller.setText(kTwelveLetters);
    controller.markSecured({5, 10});
    controller.setText(GetParam().newText);
    EXPECT_EQ(controller.securedRanges(), GetParam().expected)
        << describe(controller.securedRanges());
}

// Edits before the range shift it by the change in length: one letter inserted at 3 gives [6,11),
// two deleted at 0 give [3,8). An insertion at 10, the exclusive end, leaves it alone. A change of
// length inside it, or a deletion of "ef" across its start, drops it, while replacing "h" by one
// letter keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustRangesTest,
    ::testing::Values(EditCase{"insertBeforeMoves", QStringLiteral("abcXdefghijkl"), {{6, 11}}},
                      EditCase{"insertRightAfterStays", QStringLiteral("abcdefghijXkl"), {{5, 10}}},
                      EditCase{"insertInsideDrops", QStringLiteral("abcdefgXhijkl"), {}},
                      EditCase{"deleteBeforeMoves", QStringLiteral("cdefghijkl"), {{3, 8}}},
                      EditCase{"deleteInsideDrops", QStringLiteral("abcdefgijkl"), {}},
                      EditCase{"deleteAcrossStartDrops", QStringLiteral("abcdghijkl"), {}},
                      EditCase{
                          "sameLengthReplaceKeeps", QStringLiteral("abcdefgXijkl"), {{5, 10}}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct LockedEditCase {
    const char *name;
    QString newText;
    Ranges expected;
};

class LockedSpanEditTest : public ::testing::TestWithParam<LockedEditCase> {};

// The token is two units long, so it occupies [2,4) in a text of six.
const QString kLockedText = QStringLiteral("ab") + LockedSpan::kToken + QStringLiteral("cd");

}  // namespace

// A locked span follows edits like a secured range and lasts exactly as long as its
// token stays where it is.
TEST_P(LockedSpanEditTest, setText_movesKeepsOrDropsLockedSpan) {
    SecureTextEditingController controller;
    controller.setText(kLockedText);
    controller.setLockedSpans({{{2, 4}, QStringLiteral("n:c")}});
    controller.setText(GetParam().newText);
    Ranges ranges;
    for (const LockedSpan &span : controller.lockedSpans()) {
        // The segment has to travel with its span unchanged, since it is what gets stored back for
        // text that could not be opened.
        EXPECT_EQ(span.segment, QStringLiteral("n:c"));
        ranges.append(span.range);
    }
    EXPECT_EQ(ranges, GetParam().expected) << describe(ranges);
}

// The last case differs from a secured range: "abXYcd" keeps the length, yet the span is dropped
// because its token is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockedSpanEditTest,
    ::testing::Values(
        LockedEditCase{"insertBeforeMoves", QString(kLockedText).insert(1, u'X'), {{3, 5}}},
        LockedEditCase{"insertRightAfterStays", QString(kLockedText).insert(4, u'X'), {{2, 4}}},
        LockedEditCase{"deleteBeforeMoves", QString(kLockedText).remove(0, 2), {{0, 2}}},
        LockedEditCase{"tokenDeletedDrops", QStringLiteral("abcd"), {}},
        LockedEditCase{"tokenOverwrittenSameLengthDrops", QStringLiteral("abXYcd"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SecureTextControllerTest, buildTextSpan_drawsLockedSpanInsideSecuredRange) {
    SecureTextEditingController controller;
    controller.setText(kLockedText);
    controller.setLockedSpans({{{2, 4}, QStringLiteral("n:c")}, {{0, 1}, QStringLiteral("x")}});
    EXPECT_EQ(controller.lockedSpans().size(), 1);  // no token at [0, 1)
    // The secured range [1,5) encloses the token at [2,4), so runs break at 1, 2, 4 and 5. The
    // token keeps its own text colour and takes the secured background as well.
    controller.markSecured({1, 5});
    const std::optional<quint32> none;
    const quint32 grey = SecureTextEditingController::kSecuredBackground;
    const QList<TextRun> expected{
        {{0, 1}, QStringLiteral("a"), none, none},
        {{1, 2}, QStringLiteral("b"), none, grey},
        {{2, 4}, LockedSpan::kToken.toString(), SecureTextEditingController::kLockedColor, grey},
        {{4, 5}, QStringLiteral("c"), none, grey},
        {{5, 6}, QStringLiteral("d"), none, none},
    };
    EXPECT_EQ(controller.buildTextSpan(), expected);
}

TEST(SecureTextControllerTest, removeAndClear_notifyAndIgnoreBadIndex) {
    SecureTextEditingController controller;
    controller.setText(kTwelveLetters);
    controller.markSecured({0, 2});
    controller.markSecured({4, 6});
    // Created after the marks, so the counts below cover removal and clearing alone.
    QSignalSpy changed(&controller, &SecureTextEditingController::changed);
    controller.removeSecured(5);
    controller.removeSecured(-1);
    EXPECT_EQ(changed.count(), 0);
    // Indexes refer to the sorted list, so 0 removes [0,2). This and the clearing below emit one
    // signal each; the two bad indexes above emitted none.
    controller.removeSecured(0);
    EXPECT_EQ(controller.securedRanges(), (Ranges{{4, 6}}));
    controller.clearSecuredRanges();
    EXPECT_TRUE(controller.securedRanges().isEmpty());
    EXPECT_EQ(changed.count(), 2);
}

TEST(SecureTextControllerTest, buildTextSpan_colorsSecuredSpansAndHashtagsOutsideThem) {
    SecureTextEditingController controller;
    controller.setText(QStringLiteral("go #tag now #inside end"));
    // The hashtag at [12,19) lies inside the secured range, so it gets neither a colour nor a run
    // of its own, unlike the one at [3,7).
    controller.markSecured({8, 19});  // "now #inside"
    const QList<TextRun> runs = controller.buildTextSpan();
    const std::optional<quint32> none;
    const QList<TextRun> expected{
        {{0, 3}, QStringLiteral("go "), none, none},
        {{3, 7}, QStringLiteral("#tag"), SecureTextEditingController::kHashtagColor, none},
        {{7, 8}, QStringLiteral(" "), none, none},
        {{8, 19},
         QStringLiteral("now #inside"),
         none,
         SecureTextEditingController::kSecuredBackground},
        {{19, 23}, QStringLiteral(" end"), none, none},
    };
    EXPECT_EQ(runs, expected);
}

TEST(SecureTextControllerTest, buildTextSpan_rangeBeyondTextIsClamped) {
    SecureTextEditingController controller;
    controller.setText(QStringLiteral("abc"));
    // The range ends at 9 in a text of three characters. Drawing stops at the text end, leaving
    // "a" and a secured "bc".
    controller.markSecured({1, 9});
    const QList<TextRun> runs = controller.buildTextSpan();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[1].text, QStringLiteral("bc"));
    EXPECT_EQ(runs[1].background, SecureTextEditingController::kSecuredBackground);
}
