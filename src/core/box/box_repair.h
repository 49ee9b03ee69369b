#pragma once

#include <QString>

// What opening a box salvaged from a damaged file: the damaged bytes it skipped and
// where the file as it was found is kept.
struct BoxRepair {
    QString box;
    qint64 skippedBytes = 0;
    qsizetype places = 0;
    QString keptAs;
};
