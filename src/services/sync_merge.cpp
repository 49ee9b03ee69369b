/*
 * Picks the memos that cross in an exchange, and the superseded copies among memos sharing an
 * origin. Each selection first fills a hash in one pass and then walks its input again in order,
 * so results keep the input's order.
 */
#include "services/sync_merge.h"

#include <QHash>

QString SyncMerge::stamp(const MemoDigest &digest) {
    return digest.updatedAt.value_or(digest.createdAt);
}

QStringList SyncMerge::idsToMove(const QList<MemoDigest> &offered, const QList<MemoDigest> &taker,
                                 const QSet<QString> &offererTombstones,
                                 const QSet<QString> &takerTombstones) {
    QHash<QString, QString> takerStamps;
    takerStamps.reserve(taker.size());
    for (const MemoDigest &d : taker) {
        takerStamps.insert(d.id, stamp(d));
    }
    QStringList ids;
    for (const MemoDigest &d : offered) {
        if (offererTombstones.contains(d.id) || takerTombstones.contains(d.id)) {
            continue;
        }
        const auto known = takerStamps.constFind(d.id);
        // The cend() test must come first, since an id unknown to the taker has no stamp to
        // dereference.
        if (known == takerStamps.cend() || stamp(d) > *known) {
            ids.append(d.id);
        }
    }
    return ids;
}

QStringList SyncMerge::duplicateVersions(const QList<Memo> &memos) {
    // The version each origin keeps so far, by index into `memos`.
    QHash<QString, qsizetype> keeper;
    const auto wins = [](const Memo &a, const Memo &b) {
        const auto order = a.createdAt.compareInstant(b.createdAt);
        return order > 0 || (order == 0 && a.id > b.id);
    };
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const Memo &m = memos[i];
        if (!m.originId) {
            continue;
        }
        const auto it = keeper.find(*m.originId);
        if (it == keeper.end()) {
            // For one origin with createdAt 09:00, 11:00 and 10:00 at indexes 0, 1 and 2, the
            // keeper moves from 0 to 1 and stays there, so 0 and 2 lose.
            keeper.insert(*m.originId, i);
        } else if (wins(m, memos[*it])) {
            *it = i;
        }
    }
    QStringList losers;
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const Memo &m = memos[i];
        // A memo without an origin belongs to no group and is never listed.
        if (m.originId && keeper.value(*m.originId) != i) {
            losers.append(m.id);
        }
    }
    return losers;
}
