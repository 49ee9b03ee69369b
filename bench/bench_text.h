#pragma once

#include <QRandomGenerator>
#include <QString>

// Memo text for benchmarks: mixed Korean and English words (with a few letters outside
// ASCII and a hashtag), 20 to 500 characters.
class BenchText {
public:
    static QString memoText(QRandomGenerator &rng);
};
