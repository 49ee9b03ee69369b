/*
 * Sorts its own copy of the memos, then moves each into the last cluster or a new one.
 */
#include "core/timeline/group_memos_by_interval.h"

#include <algorithm>

namespace {

constexpr qint64 kMicrosPerMinute = 60LL * 1000 * 1000;

}  // namespace

QList<QList<Memo>> groupMemosByInterval(QList<Memo> memos) {
    std::stable_sort(memos.begin(), memos.end(), [](const Memo &a, const Memo &b) {
        return a.timestamp.isBefore(b.timestamp);
    });
    QList<QList<Memo>> clusters;
    for (Memo &memo : memos) {
        if (!clusters.isEmpty()) {
            // Sorting keeps the gap from being negative, and no cluster is ever empty, so
            // last().last() is valid.
            const qint64 gapMicros = memo.timestamp.microsSinceEpoch() -
                                     clusters.last().last().timestamp.microsSinceEpoch();
            // A gap of 10 min 59 s divides to 10 and joins; 11 min starts a new cluster.
            if (gapMicros / kMicrosPerMinute <= kMemoClusterMinutes) {
                clusters.last().append(std::move(memo));
                continue;
            }
        }
        clusters.append(QList<Memo>{std::move(memo)});
    }
    return clusters;
}
