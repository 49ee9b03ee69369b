#pragma once

#include "core/journal/memo.h"
#include "core/sync/sync_models.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <compare>

// The rule by which both ends of an exchange decide which memos move, and how
// concurrent edits of one memo collapse afterwards. Pure functions: no storage, no I/O.
//
// Both sides evaluate the same rule with the roles swapped, so each knows how many
// memos to expect without asking.
class SyncMerge {
public:
    // "updatedAt" when present, else "createdAt".
    static QString stamp(const MemoDigest &digest);
    // Orders two stamps by the instants they name, to the millisecond: the store keeps
    // milliseconds, so a stamp with microseconds equals its stored copy. A stamp without
    // zone designator is this device's local time. Stamps that do not parse compare as text.
    static std::strong_ordering compareStamps(const QString &a, const QString &b);

    // Ids of `offered` (one side's digests, in their order) that the other side should
    // take: not tombstoned on either side, and either unknown to the taker or stamped
    // later (compareStamps) than the taker's digest. Equal stamps move nothing; a tombstone on
    // either side keeps a memo from moving in either direction, so a deletion wins over an edit.
    static QStringList idsToMove(const QList<MemoDigest> &offered, const QList<MemoDigest> &taker,
                                 const QSet<QString> &offererTombstones,
                                 const QSet<QString> &takerTombstones);

    // Ids of the memos to delete so that each origin keeps one version: within each
    // group of memos sharing an `originId`, the one with the latest `createdAt` to the
    // millisecond stays (ties: the greater id as text). In the order the memos were given.
    static QStringList duplicateVersions(const QList<Memo> &memos);
};
