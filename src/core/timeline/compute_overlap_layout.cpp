/*
 * Sorts the events, sweeps them once to find overlap groups and passes each finished group to
 * assignColumns(). For 60–120, 90–150 and 120–180 the running end reaches 150, so all three form
 * one group; the third reuses column 0 and each gets a column count of 2.
 */
#include "core/timeline/compute_overlap_layout.h"

#include <algorithm>
#include <vector>

namespace {

// Needs its range sorted by start. columnEnds holds the end of the latest event in each column.
void assignColumns(QList<EventLayout>::iterator first, QList<EventLayout>::iterator last) {
    std::vector<int> columnEnds;
    for (auto it = first; it != last; ++it) {
        auto free = std::find_if(columnEnds.begin(), columnEnds.end(),
                                 [&](int end) { return end <= it->startMinute; });
        if (free == columnEnds.end()) {
            columnEnds.push_back(it->endMinute);
            it->column = static_cast<int>(columnEnds.size()) - 1;
        } else {
            *free = it->endMinute;
            it->column = static_cast<int>(free - columnEnds.begin());
        }
    }
    // The width is known only once the whole group is placed, hence the second pass.
    const int count = static_cast<int>(columnEnds.size());
    for (auto it = first; it != last; ++it) {
        it->columnCount = count;
    }
}

}  // namespace

void computeOverlapLayout(QList<EventLayout> &layouts) {
    if (layouts.isEmpty()) {
        return;
    }
    std::stable_sort(
        layouts.begin(), layouts.end(),
        [](const EventLayout &a, const EventLayout &b) { return a.startMinute < b.startMinute; });
    auto groupStart = layouts.begin();
    int runningEnd = groupStart->endMinute;
    for (auto it = std::next(layouts.begin()); it != layouts.end(); ++it) {
        if (it->startMinute < runningEnd) {
            runningEnd = std::max(runningEnd, it->endMinute);
            continue;
        }
        assignColumns(groupStart, it);
        groupStart = it;
        runningEnd = it->endMinute;
    }
    // The loop closes a group only when the next one begins, so the last is closed here.
    assignColumns(groupStart, layouts.end());
}
