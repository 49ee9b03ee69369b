// The rule that decides which memos move in an exchange.

#include "services/sync_plan.h"

#include <gtest/gtest.h>

namespace {

// Without `updatedAt` the field stays unset rather than becoming an empty string, which the cases
// comparing a bare creation time depend on.
MemoDigest digest(const char *id, const char *createdAt, const char *updatedAt = nullptr) {
    MemoDigest d{QString::fromLatin1(id), QString::fromLatin1(createdAt), std::nullopt};
    if (updatedAt != nullptr) {
        d.updatedAt = QString::fromLatin1(updatedAt);
    }
    return d;
}

// One row of the table below. `expected` is compared as a list, so the order of the ids counts as
// well as which ones are there.
struct PlanCase {
    const char *name;
    QList<MemoDigest> offered;
    QList<MemoDigest> held;
    QSet<QString> offeredSideTombstones;
    QSet<QString> heldSideTombstones;
    QStringList expected;
};

class SyncPlanTest : public ::testing::TestWithParam<PlanCase> {};

// Each row runs twice, the second time with the two tombstone sets swapped. A row that names a
// tombstone on one side therefore checks the other side too, and its expected list has to be right
// for both.
TEST_P(SyncPlanTest, wanted_followsStampsAndTombstones) {
    const PlanCase &c = GetParam();
    EXPECT_EQ(SyncPlan::wanted(c.offered, c.held, c.offeredSideTombstones, c.heldSideTombstones),
              c.expected);
    // The same rule read from the other side: tombstones are symmetric.
    EXPECT_EQ(SyncPlan::wanted(c.offered, c.held, c.heldSideTombstones, c.offeredSideTombstones),
              c.expected);
}

// All three share one format and differ only in the hour, so their order as text is also their
// order in time: kT1 before kT2 before kT3.
const char *kT1 = "2024-03-05T09:00:00.000";
const char *kT2 = "2024-03-05T10:00:00.000";
const char *kT3 = "2024-03-05T11:00:00.000";

// In the last row "c" is not held and moves, "a" has kT1 on both sides and stays, and "b" is
// offered at kT2 against a held kT1 and moves; the result is c, b as offered, not sorted. The
// names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncPlanTest,
    ::testing::Values(
        PlanCase{"unknownMemoMoves", {digest("a", kT1)}, {}, {}, {}, {QStringLiteral("a")}},
        PlanCase{
            "equalStampsMoveNothing", {digest("a", kT1, kT2)}, {digest("a", kT1, kT2)}, {}, {}, {}},
        PlanCase{"laterUpdateMoves",
                 {digest("a", kT1, kT3)},
                 {digest("a", kT1, kT2)},
                 {},
                 {},
                 {QStringLiteral("a")}},
        PlanCase{
            "earlierUpdateStays", {digest("a", kT1, kT2)}, {digest("a", kT1, kT3)}, {}, {}, {}},
        // Without "updatedAt" a side's stamp is its "createdAt".
        PlanCase{"createdAtAgainstUpdatedAt",
                 {digest("a", kT3)},
                 {digest("a", kT1, kT2)},
                 {},
                 {},
                 {QStringLiteral("a")}},
        PlanCase{"updatedAtAgainstLaterCreatedAt",
                 {digest("a", kT1, kT2)},
                 {digest("a", kT3)},
                 {},
                 {},
                 {}},
        PlanCase{"tombstonedOnHoldingSideNeverMoves",
                 {digest("a", kT1, kT3)},
                 {},
                 {},
                 {QStringLiteral("a")},
                 {}},
        PlanCase{"tombstonedOnOfferingSideNeverMoves",
                 {digest("a", kT1, kT3)},
                 {digest("a", kT1)},
                 {QStringLiteral("a")},
                 {},
                 {}},
        PlanCase{"orderOfOfferKept",
                 {digest("c", kT1), digest("a", kT1), digest("b", kT1, kT2)},
                 {digest("a", kT1), digest("b", kT1)},
                 {},
                 {},
                 {QStringLiteral("c"), QStringLiteral("b")}}),
    [](const auto &info) { return std::string(info.param.name); });

// Of x, y and z only y is already held, so x and z remain in the order they came.
TEST(SyncPlanTombstoneTest, newTombstones_leavesOutHeldIdsAndKeepsOrder) {
    const QList<Tombstone> incoming{{QStringLiteral("x"), QString::fromLatin1(kT1)},
                                    {QStringLiteral("y"), QString::fromLatin1(kT2)},
                                    {QStringLiteral("z"), QString::fromLatin1(kT3)}};
    EXPECT_EQ(SyncPlan::newTombstones(incoming, {QStringLiteral("y")}),
              (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
}

}  // namespace
