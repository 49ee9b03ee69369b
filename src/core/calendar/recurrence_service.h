#pragma once

#include "core/journal/memo.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class Clock;
class MemoCommands;

// The local form of repeating events: a base memo plus one stored occurrence memo per
// repetition up to six months after the base day. Rules are the RRULE subset
// "RRULE:FREQ=<DAILY|WEEKLY|MONTHLY|YEARLY>[;INTERVAL=<n>]", sent unchanged to Google.
// Used on the user-interface thread.
class RecurrenceService {
public:
    RecurrenceService(const Clock &clock, MemoCommands &commands);

    // The rule text; an interval below 2 is not written.
    static QString buildRRule(const QString &freq, int interval);

    // Stores one occurrence memo per repetition of `base` under `rule` up to the horizon
    // (six months after the base day, with date overflow: 31 August gives 3 March) and
    // gives them. A rule without a frequency gives none. `base` is not changed.
    QFuture<QList<Memo>> generateRecurringMemos(const Memo &base, const QString &rule) const;
    // Deletes `memo` alone; the rest of its series stays.
    QFuture<void> deleteThisOnly(const Memo &memo) const;
    // Deletes `memo` and every memo of its group on its day or later; earlier ones stay.
    QFuture<void> deleteFutureRecurring(const Memo &memo) const;

private:
    friend class RecurrenceRules;

    static std::optional<QString> parseFreq(const QString &rule);
    static int parseInterval(const QString &rule);
    // The n-th occurrence day. Months and years clamp to the month's last day, counted
    // from the base day each time, so a series from the 31st returns to the 31st.
    static QDate nextDate(const QDate &base, const QString &freq, int interval, int n);

    const Clock &m_clock;
    MemoCommands &m_commands;
};
