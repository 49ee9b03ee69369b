#pragma once

#include "models/memo.h"
#include "models/sync_models.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The rule by which both ends of an exchange decide which memos move, and how
// concurrent edits of one memo collapse afterwards. Pure functions: no storage, no I/O.
//
// Both sides evaluate the same rule with the roles swapped, so each knows how many
// memos to expect without asking.
class SyncMerge {
public:
    // "updatedAt" when present, else "createdAt"; stamps compare as plain text (the
    // local ISO-8601 form sorts chronologically).
    static QString stamp(const MemoDigest &digest);

    // Ids of `offered` (one side's digests, in their order) that the other side should
    // take: not tombstoned on either side, and either unknown to the taker or stamped
    // later than the taker's digest. Equal stamps move nothing; a tombstone on either
    // side keeps a memo from moving in either direction, so a deletion wins over an edit.
    static QStringList idsToMove(const QList<MemoDigest> &offered, const QList<MemoDigest> &taker,
                                 const QSet<QString> &offererTombstones,
                                 const QSet<QString> &takerTombstones);

    // Ids of the memos to delete so that each origin keeps one version: within each
    // group of memos sharing an `originId`, the one with the latest `createdAt` stays
    // (ties: the greater id as text). In the order the memos were given.
    static QStringList duplicateVersions(const QList<Memo> &memos);
};
