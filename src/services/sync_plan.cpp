/*
 * Selects ids by looking up each offered digest in a hash of the other side's stamps, and filters
 * incoming tombstones against those already held. Results depend on the arguments alone, with no
 * state between calls.
 */
#include "services/sync_plan.h"

#include <QHash>

QString SyncPlan::stamp(const MemoDigest &digest) {
    return digest.updatedAt.value_or(digest.createdAt);
}

QStringList SyncPlan::wanted(const QList<MemoDigest> &offered, const QList<MemoDigest> &held,
                             const QSet<QString> &tombstonesA, const QSet<QString> &tombstonesB) {
    QHash<QString, QString> heldStamps;
    heldStamps.reserve(held.size());
    for (const MemoDigest &d : held) {
        heldStamps.insert(d.id, stamp(d));
    }
    QStringList ids;
    for (const MemoDigest &d : offered) {
        // Both sets are treated alike, so swapping them in a call changes nothing.
        if (tombstonesA.contains(d.id) || tombstonesB.contains(d.id)) {
            continue;
        }
        const auto known = heldStamps.constFind(d.id);
        if (known == heldStamps.cend() || stamp(d) > *known) {
            ids.append(d.id);
        }
    }
    return ids;
}

QStringList SyncPlan::newTombstones(const QList<Tombstone> &incoming, const QSet<QString> &held) {
    QStringList ids;
    for (const Tombstone &t : incoming) {
        // An id repeated in `incoming` is repeated in the result.
        if (!held.contains(t.memoId)) {
            ids.append(t.memoId);
        }
    }
    return ids;
}
