/*
 * Compares digests and memos to pick the ids that have to move and the versions that have to go.
 * Each digest's stamp is parsed into an instant, falling back to text when that fails, and the
 * taker's stamps are indexed by id so that each offered digest needs one lookup.
 * duplicateVersions() works on whole memos after an exchange and compares their creation instants
 * directly.
 */
#include "core/sync/sync_merge.h"

#include <QHash>

QString SyncMerge::stamp(const MemoDigest &digest) {
    return digest.updatedAt.value_or(digest.createdAt);
}

namespace {

// A stamp with its instant, parsed once per digest.
struct Stamp {
    explicit Stamp(const QString &text) : text(text) {
        if (const std::optional<DateTime> t = DateTime::parseIso(text)) {
            msecs = t->msecsSinceEpoch();
        }
    }
    std::strong_ordering operator<=>(const Stamp &other) const {
        // Both must have parsed; if just one did, the two are compared as text.
        if (msecs && other.msecs) {
            return *msecs <=> *other.msecs;
        }
        return text.compare(other.text) <=> 0;
    }

    QString text;
    std::optional<qint64> msecs;
};

}  // namespace

std::strong_ordering SyncMerge::compareStamps(const QString &a, const QString &b) {
    return Stamp(a) <=> Stamp(b);
}

QStringList SyncMerge::idsToMove(const QList<MemoDigest> &offered, const QList<MemoDigest> &taker,
                                 const QSet<QString> &offererTombstones,
                                 const QSet<QString> &takerTombstones) {
    QHash<QString, Stamp> takerStamps;
    takerStamps.reserve(taker.size());
    for (const MemoDigest &d : taker) {
        // Should an id occur twice, the later digest replaces the earlier one.
        takerStamps.insert(d.id, Stamp(stamp(d)));
    }
    QStringList ids;
    for (const MemoDigest &d : offered) {
        if (offererTombstones.contains(d.id) || takerTombstones.contains(d.id)) {
            continue;
        }
        const auto known = takerStamps.constFind(d.id);
        // Strictly later: offered 10:05 against known 10:00 moves, 10:00 against 10:00 does not.
        if (known == takerStamps.cend() || (Stamp(stamp(d)) <=> *known) > 0) {
            ids.append(d.id);
        }
    }
    return ids;
}

QStringList SyncMerge::duplicateVersions(const QList<Memo> &memos) {
    // The version each origin keeps so far, by index into `memos`.
    QHash<QString, qsizetype> keeper;
    const auto wins = [](const Memo &a, const Memo &b) {
        const auto order = a.createdAt.msecsSinceEpoch() <=> b.createdAt.msecsSinceEpoch();
        return order > 0 || (order == 0 && a.id > b.id);
    };
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const Memo &m = memos[i];
        if (!m.originId) {
            continue;
        }
        const auto it = keeper.find(*m.originId);
        if (it == keeper.end()) {
            keeper.insert(*m.originId, i);
        } else if (wins(m, memos[*it])) {
            *it = i;
        }
    }
    QStringList losers;
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const Memo &m = memos[i];
        // Every origin got an entry in the first loop, so value() never falls back to its default
        // index 0 here.
        if (m.originId && keeper.value(*m.originId) != i) {
            losers.append(m.id);
        }
    }
    return losers;
}
