// The need/send rule of an exchange and the collapse of concurrent edits.

#include "core/sync/sync_merge.h"

#include <gtest/gtest.h>

namespace {

// Leaving out the last argument gives a digest without an update time, the case in which the
// creation time serves as the stamp.
MemoDigest digest(const QString &id, const QString &createdAt,
                  std::optional<QString> updatedAt = std::nullopt) {
    return MemoDigest{id, createdAt, std::move(updatedAt)};
}

// Three stamps an hour apart, in rising order and without an offset, so they are read as local
// times.
const QString kT1 = QStringLiteral("2026-03-01T10:00:00.000");
const QString kT2 = QStringLiteral("2026-03-01T11:00:00.000");
const QString kT3 = QStringLiteral("2026-03-01T12:00:00.000");

// One exchange seen in one direction: the offerer holds the digests in "offered", and "expected"
// lists the ids it should pass on to the taker. The name becomes part of the test's name and must
// be unique.
struct MoveCase {
    const char *name;
    QList<MemoDigest> offered;
    QList<MemoDigest> taker;
    QSet<QString> offererTombstones;
    QSet<QString> takerTombstones;
    QStringList expected;
};

class SyncMergeMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SyncMergeMoveTest, idsToMove_followsStampsAndTombstones) {
    const MoveCase &c = GetParam();
    // Compares whole lists, so the order of the ids counts as well as their presence.
    EXPECT_EQ(SyncMerge::idsToMove(c.offered, c.taker, c.offererTombstones, c.takerTombstones),
              c.expected);
}

// An id moves when neither side has a tombstone for it and the taker either lacks it or holds an
// earlier stamp; equal stamps move nothing. Stamps compare as instants, not text: 11:00 at +09:00
// is 02:00 UTC, earlier than 02:30Z although its text sorts later. Fractions count only to the
// millisecond, so 11:00:00.000999 equals 11:00:00.000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncMergeMoveTest,
    ::testing::Values(
        MoveCase{"equalStamps_moveNothing",
                 {digest("a", kT1, kT2)},
                 {digest("a", kT1, kT2)},
                 {},
                 {},
                 {}},
        MoveCase{"unknownToTaker_moves",
                 {digest("a", kT1), digest("b", kT1)},
                 {digest("a", kT1)},
                 {},
                 {},
                 {"b"}},
        MoveCase{
            "laterUpdate_moves", {digest("a", kT1, kT3)}, {digest("a", kT1, kT2)}, {}, {}, {"a"}},
        MoveCase{
            "olderUpdate_staysPut", {digest("a", kT1, kT2)}, {digest("a", kT1, kT3)}, {}, {}, {}},
        // Without "updatedAt" the creation time is the stamp on that side only.
        MoveCase{"missingUpdatedAt_offererCreatedAfterTakerUpdate_moves",
                 {digest("a", kT3)},
                 {digest("a", kT1, kT2)},
                 {},
                 {},
                 {"a"}},
        MoveCase{"missingUpdatedAt_takerUpdateIsLater_staysPut",
                 {digest("a", kT1)},
                 {digest("a", kT1, kT2)},
                 {},
                 {},
                 {}},
        MoveCase{"missingUpdatedAt_bothSides_equal_moveNothing",
                 {digest("a", kT1)},
                 {digest("a", kT1)},
                 {},
                 {},
                 {}},
        MoveCase{"offererTombstone_winsOverNewerStamp",
                 {digest("a", kT1, kT3)},
                 {digest("a", kT1)},
                 {"a"},
                 {},
                 {}},
        MoveCase{"takerTombstone_winsOverNewerEdit", {digest("a", kT1, kT3)}, {}, {}, {"a"}, {}},
        // Stamps name instants: the store keeps milliseconds, and other spellings of
        // the same instant are the same stamp.
        MoveCase{"microsAgainstStoredMillis_moveNothing",
                 {digest("a", kT1, "2026-03-01T11:00:00.000999")},
                 {digest("a", kT1, kT2)},
                 {},
                 {},
                 {}},
        MoveCase{"spacedSeparator_isTheSameStamp",
                 {digest("a", kT2)},
                 {digest("a", "2026-03-01 11:00:00")},
                 {},
                 {},
                 {}},
        MoveCase{"offsets_compareInstants",
                 {digest("a", kT1, "2026-03-01T11:00:00.000+09:00")},
                 {digest("a", kT1, "2026-03-01T02:30:00.000Z")},
                 {},
                 {},
                 {}},
        MoveCase{"laterInstant_moves_whateverItsText",
                 {digest("a", kT1, "2026-03-01T02:30:00.000Z")},
                 {digest("a", kT1, "2026-03-01T11:00:00.000+09:00")},
                 {},
                 {},
                 {"a"}},
        MoveCase{"order_followsOfferedList",
                 {digest("c", kT1), digest("a", kT1), digest("b", kT1)},
                 {},
                 {},
                 {},
                 {"c", "a", "b"}}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

// Each side can work out both directions by swapping the arguments, digests and tombstones
// together. If only one pair were swapped, deletions would be applied to the wrong side.
TEST(SyncMergeTest, bothDirections_areTheSameRuleWithRolesSwapped) {
    const QList<MemoDigest> client{digest("shared", kT1), digest("edited", kT1, kT3),
                                   digest("onlyClient", kT2), digest("gone", kT1)};
    const QList<MemoDigest> listener{digest("shared", kT1), digest("edited", kT1, kT2),
                                     digest("onlyListener", kT2)};
    const QSet<QString> clientTombstones;
    const QSet<QString> listenerTombstones{"gone"};
    // "shared" has equal stamps and stays, "edited" is newer at the client (12:00 against 11:00),
    // "onlyClient" is unknown to the listener, and "gone" is held back by the listener's
    // tombstone.
    EXPECT_EQ(SyncMerge::idsToMove(client, listener, clientTombstones, listenerTombstones),
              (QStringList{"edited", "onlyClient"}));
    // In the other direction the listener's "edited" is the older one and stays, which leaves only
    // the memo the client lacks.
    EXPECT_EQ(SyncMerge::idsToMove(listener, client, listenerTombstones, clientTombstones),
              (QStringList{"onlyListener"}));
}

Memo memo(const QString &id, const QString &createdAt, std::optional<QString> origin) {
    // Dereferenced without a check, so callers must pass a text that parses as an ISO time.
    const DateTime t = *DateTime::parseIso(createdAt);
    Memo m(id, t, t, QStringLiteral("text"), t);
    // Memos with the same origin count as versions of one another; without an origin a memo
    // belongs to no group.
    m.originId = std::move(origin);
    return m;
}

// The result names the versions to drop, not the one to keep. In "o1", "m-a" was created first and
// loses; "m-b" and "m-c" tie at 11:00, so the greater id "m-c" stays. "solo" is alone in its
// origin and "plain" has none, so neither is listed.
TEST(SyncMergeTest, duplicateVersions_keepLatestCreatedThenGreatestId) {
    const QList<Memo> memos{memo("m-b", kT2, "o1"), memo("m-a", kT1, "o1"), memo("m-c", kT2, "o1"),
                            memo("solo", kT1, "o2"), memo("plain", kT3, std::nullopt)};
    EXPECT_EQ(SyncMerge::duplicateVersions(memos), (QStringList{"m-b", "m-a"}));
}

TEST(SyncMergeTest, duplicateVersions_compareMillisecondsAsTheStoreKeepsThem) {
    // Read back from the store, "m-a" loses its microseconds and ties with "m-b".
    const QList<Memo> memos{memo("m-a", "2026-03-01T10:00:00.000999", "o1"),
                            memo("m-b", "2026-03-01T10:00:00.000", "o1")};
    // Both times count as 10:00:00.000, and the tie goes to the greater id "m-b". Compared with
    // microseconds, "m-a" would be the later one and "m-b" would be dropped instead, so the answer
    // would change once the memo had been stored.
    EXPECT_EQ(SyncMerge::duplicateVersions(memos), (QStringList{"m-a"}));
}

}  // namespace
