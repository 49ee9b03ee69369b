/*
 * Turns text with secured ranges into content with numbered markers plus a list of sealed
 * segments, and back again. The number in a marker is the index of its segment, so save numbers
 * the pieces in text order and restore looks them up. The cipher is passed in as a function, here
 * a readable replacement, which lets the tests spell out the exact segments. What restore cannot
 * open becomes a locked span, which the caller passes to save so the segment survives.
 */
#include "core/security/secured_markers.h"

#include "core/security/crypto_error.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for the cipher that show which text went where.
QString seal(const QString &plain) {
    return QStringLiteral("sealed[") + plain + QLatin1Char(']');
}
QString open(const QString &segment) {
    // Text without the prefix plays the part of a segment under another key or a damaged one, by
    // throwing the error type that restore has to handle.
    if (!segment.startsWith(QStringLiteral("sealed["))) {
        throw CryptoError(QStringLiteral("Authentication of the segment failed"));
    }
    // Skips the 7 characters of the prefix and drops the closing bracket: "sealed[abc]" has 11
    // characters, so 3 are taken.
    return segment.mid(7, segment.size() - 8);
}

}  // namespace

// Ranges refer to the untrimmed text. Removing two leading spaces turns [8,14) into [6,12), which
// is still "secret".
TEST(SecuredMarkersTest, save_leadingSpaces_trimsAndShiftsRanges) {
    const SecuredMarkers::Saved saved =
        SecuredMarkers::save(QStringLiteral("  hello secret  "), {{8, 14}}, seal);
    EXPECT_EQ(saved.content, QStringLiteral("hello {{SECURED:0}}"));
    EXPECT_EQ(saved.segments, QStringList{QStringLiteral("sealed[secret]")});
}

TEST(SecuredMarkersTest, saveThenRestore_twoSpans_roundTrips) {
    const QString text = QStringLiteral("card 1234-5678-9012-3456 and id 900101-1234567 ok");
    const QList<TextRange> ranges{{5, 24}, {32, 46}};
    const SecuredMarkers::Saved saved = SecuredMarkers::save(text, ranges, seal);
    EXPECT_EQ(saved.content, QStringLiteral("card {{SECURED:0}} and id {{SECURED:1}} ok"));
    EXPECT_EQ(saved.segments, (QStringList{QStringLiteral("sealed[1234-5678-9012-3456]"),
                                           QStringLiteral("sealed[900101-1234567]")}));

    const SecuredMarkers::Restored restored =
        SecuredMarkers::restore(saved.content, saved.segments, open);
    EXPECT_EQ(restored.text, text);
    EXPECT_EQ(restored.securedRanges, ranges);
}

// Trimming keeps [2,4). The range [0,2) lies wholly in the removed spaces and uses up no marker
// number; [3,6) is cut to [3,4), the letter b.
TEST(SecuredMarkersTest, save_rangesOutsideTrimmedText_areClampedOrDropped) {
    const SecuredMarkers::Saved saved =
        SecuredMarkers::save(QStringLiteral("  ab  "), {{0, 2}, {3, 6}}, seal);
    EXPECT_EQ(saved.content, QStringLiteral("a{{SECURED:0}}"));
    EXPECT_EQ(saved.segments, QStringList{QStringLiteral("sealed[b]")});
}

TEST(SecuredMarkersTest, restore_markerWithoutSegmentStays_unopenedSegmentIsLocked) {
    // Markers are out of order, and number 2 has no segment among the two given, so it stays as
    // literal text. Its 13 characters plus " x " put "abc" at 16, and " y " puts the token at 22.
    const QString content = QStringLiteral("{{SECURED:2}} x {{SECURED:0}} y {{SECURED:1}}");
    const SecuredMarkers::Restored restored = SecuredMarkers::restore(
        content, {QStringLiteral("sealed[abc]"), QStringLiteral("damaged")}, open);
    EXPECT_EQ(restored.text, QStringLiteral("{{SECURED:2}} x abc y ") + LockedSpan::kToken);
    EXPECT_EQ(restored.securedRanges, (QList<TextRange>{{16, 19}}));
    EXPECT_EQ(restored.lockedSpans, (QList<LockedSpan>{{{22, 24}, QStringLiteral("damaged")}}));
}

TEST(SecuredMarkersTest, restoreThenSave_unopenedSegmentIsStoredBackVerbatim) {
    const QStringList segments{QStringLiteral("other-key:AAAA"), QStringLiteral("sealed[pin]")};
    const SecuredMarkers::Restored restored = SecuredMarkers::restore(
        QStringLiteral("a {{SECURED:0}} b {{SECURED:1}} c"), segments, open);
    ASSERT_EQ(restored.text,
              QStringLiteral("a ") + LockedSpan::kToken + QStringLiteral(" b pin c"));
    ASSERT_EQ(restored.lockedSpans, (QList<LockedSpan>{{{2, 4}, segments[0]}}));

    // Typed in front, and a selection secured across the locked span: the span keeps its
    // own segment and only the text around it is sealed.
    QList<LockedSpan> locked = restored.lockedSpans;
    // The typed X moves the token from [2,4) to [3,5); here the shift is made by hand.
    locked[0].range = {3, 5};
    const SecuredMarkers::Saved saved = SecuredMarkers::save(
        QStringLiteral("Xa ") + LockedSpan::kToken + QStringLiteral(" b pin c"), {{1, 6}, {8, 11}},
        locked, seal);
    // The selection [1,6) is split around the token into "a ", the locked span and " ", each with
    // its own marker. The locked segment moves from index 0 to 1 with its text untouched, and is
    // not sealed again.
    EXPECT_EQ(saved.content,
              QStringLiteral("X{{SECURED:0}}{{SECURED:1}}{{SECURED:2}}b {{SECURED:3}} c"));
    EXPECT_EQ(saved.segments,
              (QStringList{QStringLiteral("sealed[a ]"), segments[0], QStringLiteral("sealed[ ]"),
                           QStringLiteral("sealed[pin]")}));
}

TEST(SecuredMarkersTest, masked_replacesEveryMarker) {
    // The number may have several digits but must have at least one, so a marker without a number
    // does not count.
    EXPECT_EQ(SecuredMarkers::masked(QStringLiteral("a {{SECURED:0}} b {{SECURED:12}}")),
              QStringLiteral("a *** b ***"));
    EXPECT_TRUE(SecuredMarkers::containsMarker(QStringLiteral("x{{SECURED:3}}")));
    EXPECT_FALSE(SecuredMarkers::containsMarker(QStringLiteral("{{SECURED:}}")));
}
