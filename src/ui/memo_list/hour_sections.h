#pragma once

#include "core/journal/memo.h"

#include <QList>

// The day list's grouping: memos by the hour of their timestamp, hours gathered into
// sections of about four memos so that the list builds a few cards per item.
class HourSections {
public:
    struct Hour {
        int hour = 0;
        QList<Memo> memos;
    };
    using Section = QList<Hour>;

    // Hours ascending, source order kept within an hour. Whole hours are added to a
    // section until its memo count exceeds 4; that hour closes it.
    static QList<Section> group(const QList<Memo> &memos);
};
