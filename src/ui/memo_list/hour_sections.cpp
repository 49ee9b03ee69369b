/*
 * Sorts memos into 24 hour buckets, then walks the buckets in order and packs the filled ones into
 * sections.
 */
#include "ui/memo_list/hour_sections.h"

#include <array>

QList<HourSections::Section> HourSections::group(const QList<Memo> &memos) {
    std::array<QList<Memo>, 24> byHour;
    for (const Memo &memo : memos) {
        byHour[static_cast<size_t>(memo.timestamp.time().hour())].append(memo);
    }
    QList<Section> sections;
    Section current;
    qsizetype sum = 0;
    for (int hour = 0; hour < 24; ++hour) {
        if (byHour[static_cast<size_t>(hour)].isEmpty()) {
            continue;
        }
        current.append({hour, byHour[static_cast<size_t>(hour)]});
        sum += byHour[static_cast<size_t>(hour)].size();
        // Hours holding 3, 2 and 1 memos give two sections: 3 + 2 = 5 closes the first, and the
        // last hour is left for the final append.
        if (sum > 4) {
            sections.append(current);
            current.clear();
            sum = 0;
        }
    }
    if (!current.isEmpty()) {
        sections.append(current);
    }
    return sections;
}
