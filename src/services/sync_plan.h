#pragma once

#include "models/sync_models.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Which memos move in an exchange. Both sides apply the same rule, so each knows how
// many memoData messages to expect. A digest's stamp is its "updatedAt", else its
// "createdAt", compared as plain text. A tombstone on either side keeps a memo from
// moving in either direction, so a deletion always wins over an edit.
class SyncPlan {
public:
    static QString stamp(const MemoDigest &digest);

    // The ids of `offered`, in order, that the other side should take: not tombstoned
    // on either side, and either unknown to `held` or stamped later than its digest
    // there. The listener's need list is wanted(client digests, local digests, ...);
    // its send list, and the client's receive list, wanted(listener digests, client
    // digests, ...). Equal stamps move nothing.
    static QStringList wanted(const QList<MemoDigest> &offered, const QList<MemoDigest> &held,
                              const QSet<QString> &tombstonesA, const QSet<QString> &tombstonesB);

    // The ids of `incoming` tombstones this side does not hold yet, in order.
    static QStringList newTombstones(const QList<Tombstone> &incoming, const QSet<QString> &held);
};
