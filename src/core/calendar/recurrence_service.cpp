/*
 * Expands a repeating event into stored memos and deletes such a series from a chosen memo
 * onwards, or one memo alone. Generation reads the frequency and interval out of the rule text,
 * steps from the base day to the horizon and hands the finished list to MemoCommands in one call.
 * The occurrences share a recurrenceGroupId, by which deletion later finds them again. The clock
 * and the commands are held by reference, so both must outlive the service.
 */
#include "core/calendar/recurrence_service.h"

#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/platform/clock.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

constexpr int kHorizonMonths = 6;

// The horizon's day: month + 6 with the day carried over into the next month when the
// target month is shorter.
QDate horizonOf(const QDate &base) {
    // Starting from the first of the month avoids the clamp of addMonths: 31 March becomes 1
    // September, and 30 more days give 1 October.
    const QDate firstOfMonth = QDate(base.year(), base.month(), 1).addMonths(kHorizonMonths);
    return firstOfMonth.addDays(base.day() - 1);
}

}  // namespace

RecurrenceService::RecurrenceService(const Clock &clock, MemoCommands &commands)
    : m_clock(clock), m_commands(commands) {}

QString RecurrenceService::buildRRule(const QString &freq, int interval) {
    QString rule = QStringLiteral("RRULE:FREQ=") + freq;
    if (interval > 1) {
        rule += QStringLiteral(";INTERVAL=") + QString::number(interval);
    }
    return rule;
}

std::optional<QString> RecurrenceService::parseFreq(const QString &rule) {
    // The word after FREQ= is not checked here; an unknown one ends the series in nextDate().
    static const QRegularExpression pattern(QStringLiteral("FREQ=(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(rule);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1);
}

int RecurrenceService::parseInterval(const QString &rule) {
    static const QRegularExpression pattern(QStringLiteral("INTERVAL=(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(rule);
    bool ok = false;
    // Without a match `ok` stays false, and digits too large for an int clear it too, so both
    // cases end as 1 below.
    const int interval = match.hasMatch() ? match.captured(1).toInt(&ok) : 1;
    // An interval of 0 would repeat the base day forever; an unreadable one counts as 1.
    return ok && interval > 0 ? interval : 1;
}

QDate RecurrenceService::nextDate(const QDate &base, const QString &freq, int interval, int n) {
    const int k = interval * n;
    // Calendar days rather than 24-hour steps: across a daylight-saving change a step of
    // 24 hours from midnight lands on the wrong day.
    if (freq == QLatin1String("DAILY")) {
        return base.addDays(k);
    }
    if (freq == QLatin1String("WEEKLY")) {
        // 7LL makes the product 64-bit, so a large interval does not overflow int here.
        return base.addDays(7LL * k);
    }
    if (freq == QLatin1String("MONTHLY")) {
        // QDate::addMonths clamps to the target month's last day.
        return base.addMonths(k);
    }
    if (freq == QLatin1String("YEARLY")) {
        // 29 February gives 28 February in common years.
        return base.addYears(k);
    }
    // The null date is invalid, which stops the loop in generateRecurringMemos() before it adds
    // anything.
    return {};
}

QFuture<QList<Memo>> RecurrenceService::generateRecurringMemos(const Memo &base,
                                                               const QString &rule) const {
    const std::optional<QString> freq = parseFreq(rule);
    if (!freq) {
        return QtFuture::makeReadyFuture(QList<Memo>());
    }
    const int interval = parseInterval(rule);
    // A base without a group lends its own id to the occurrences as their group id.
    const QString groupId = base.recurrenceGroupId.value_or(base.id);
    const QDate baseDay = base.date.date();
    const QDate horizon = horizonOf(baseDay);
    const QTime startTime = base.timestamp.toLocal().time();
    // Seconds are dropped from the start here and from the end below, so 09:30:45 counts as 09:30
    // and the duration is whole minutes.
    const QTime startClock(startTime.hour(), startTime.minute());
    const DateTime baseStart = DateTime::fromLocal(base.timestamp.toLocal().date(), startClock);
    // Occurrences keep the base's duration, so an event ending after midnight ends on the
    // day after each occurrence rather than before its start.
    std::optional<qint64> durationMicros;
    if (base.eventEndTime) {
        const QTime endTime = base.eventEndTime->toLocal().time();
        const DateTime baseEnd = DateTime::fromLocal(base.eventEndTime->toLocal().date(),
                                                     QTime(endTime.hour(), endTime.minute()));
        durationMicros = baseEnd.microsSinceEpoch() - baseStart.microsSinceEpoch();
    }
    const DateTime now = m_clock.now();

    QList<Memo> occurrences;
    // The base itself is repetition 0, so counting starts at 1. The loop ends because an interval
    // of at least 1 keeps moving the day forward; a monthly series from 15 January stops after 15
    // July, its sixth occurrence.
    for (int n = 1;; ++n) {
        const QDate day = nextDate(baseDay, *freq, interval, n);
        if (!day.isValid() || day > horizon) {
            break;
        }
        const DateTime start = DateTime::fromLocal(day, startClock);
        Memo memo(Memo::newId(), DateTime::fromLocal(day, QTime(0, 0)), start, base.content, now);
        if (durationMicros) {
            memo.eventEndTime = start.addMicros(*durationMicros);
        }
        memo.calendarEventId = base.calendarEventId;
        memo.eventLocation = base.eventLocation;
        memo.eventTimezone = base.eventTimezone;
        memo.recurrenceGroupId = groupId;
        memo.recurrenceRule = rule;
        occurrences.append(memo);
    }
    // The list is captured by value because the local one is gone when the continuation runs, on
    // the application object's thread.
    return m_commands.addMemos(occurrences).then(QCoreApplication::instance(), [occurrences] {
        return occurrences;
    });
}

QFuture<void> RecurrenceService::deleteThisOnly(const Memo &memo) const {
    return m_commands.deleteMemos({memo});
}

QFuture<void> RecurrenceService::deleteFutureRecurring(const Memo &memo) const {
    // Two empty group ids compare equal, so without this return every ungrouped memo from that day
    // on would be deleted as well.
    if (!memo.recurrenceGroupId) {
        return deleteThisOnly(memo);
    }
    QList<Memo> doomed;
    for (const Memo &other : m_commands.journal().getAllMemos()) {
        if (other.recurrenceGroupId == memo.recurrenceGroupId && !other.date.isBefore(memo.date)) {
            doomed.append(other);
        }
    }
    return m_commands.deleteMemos(doomed);
}
