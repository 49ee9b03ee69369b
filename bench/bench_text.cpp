/*
 * Joins random words from a fixed list up to a random length; equal generator states give equal
 * text.
 */
#include "bench_text.h"

#include <QStringList>

QString BenchText::memoText(QRandomGenerator &rng) {
    static const QStringList words = {
        QStringLiteral("회의"),   QStringLiteral("점심"),      QStringLiteral("Meeting"),
        QStringLiteral("notes"),  QStringLiteral("프로젝트"),  QStringLiteral("call"),
        QStringLiteral("운동"),   QStringLiteral("Groceries"), QStringLiteral("일정"),
        QStringLiteral("idea"),   QStringLiteral("여행"),      QStringLiteral("#work"),
        QStringLiteral("Straße"), QStringLiteral("café"),      QStringLiteral("plan"),
        QStringLiteral("review")};
    // bounded(481) yields 0 to 480, hence 20 to 500.
    const int target = 20 + static_cast<int>(rng.bounded(481));
    QString out;
    while (out.size() < target) {
        out += words[rng.bounded(words.size())] + u' ';
    }
    // The last word may overshoot the target, so the cut can split it.
    return out.left(target);
}
