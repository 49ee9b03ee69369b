/*
 * Exchanges events with the primary Google calendar over its JSON web API and turns listed events
 * into memos. Requests run through withRetry(), which refreshes the sign-in after a failure and
 * repeats the attempt once. A sync lists events with getFutureEvents(), lets importEvents() decide
 * what to store and remove, and passes both lists to the memo commands for writing. Listing and
 * comparison must use the same window, from windowFrom() and kWindowMonths; otherwise memos of
 * events that were simply not listed would look deleted. The callbacks share ownership of promises
 * and collected results, which keeps them alive until the replies arrive.
 */
#include "core/calendar/google_calendar_service.h"

#include "core/calendar/google_sign_in.h"
#include "core/common/tarno_error.h"
#include "core/common/when_finished.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/platform/clock.h"
#include "core/settings/api_config.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPromise>
#include <QSet>
#include <QUrlQuery>

#include <memory>

Q_LOGGING_CATEGORY(lcGoogleCalendar, "tarno.calendar")

namespace {

// Has no leading slash on purpose: with one, resolved() in apiRequest() would replace the base
// URL's own path.
const QString kEventsPath = QStringLiteral("calendars/primary/events");
constexpr qint64 kSecondsPerDay = 86400;

// A missing key and a value that is not a string both give an empty string, so callers test
// isEmpty().
QString text(const QJsonObject &object, const char *key) {
    return object.value(QLatin1String(key)).toString();
}

// A start or end of a listed event in local time: "dateTime" as the instant it names,
// else the all-day "date" as local midnight.
std::optional<DateTime> eventTime(const QJsonObject &time) {
    if (const QString dateTime = text(time, "dateTime"); !dateTime.isEmpty()) {
        if (const auto parsed = DateTime::parseIso(dateTime)) {
            return parsed->toLocal();
        }
        // A "dateTime" that is present but unreadable gives none; it does not fall back to "date".
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text(time, "date"), Qt::ISODate);
    // An absent "date" ends here too, so an empty object, such as a missing "start", gives none.
    if (!date.isValid()) {
        return std::nullopt;
    }
    return DateTime::fromLocal(date, QTime(0, 0));
}

// Unlike text(), this tells absent from empty: a location of "" gives an empty string, a missing
// one gives none.
std::optional<QString> optionalText(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

// A failed reply may come without an error text; then the status speaks for it, such as "HTTP
// 404".
QString failureOf(const JsonHttp::Reply &reply) {
    return reply.errorText.isEmpty() ? QStringLiteral("HTTP %1").arg(reply.status)
                                     : reply.errorText;
}

// Today's local midnight and the same day `months` later, the day carried into the next
// month when that month is shorter.
std::pair<DateTime, DateTime> windowFrom(const DateTime &now, int months) {
    const QDate today = now.toLocal().date();
    // Counts from the first of the month so that the day can spill over: 31 January and one month
    // give 1 February plus 30 days, which is 3 March in a year with a 28-day February. Adding the
    // month to 31 January directly would stop at 28 February.
    const QDate end =
        QDate(today.year(), today.month(), 1).addMonths(months).addDays(today.day() - 1);
    return {DateTime::fromLocal(today, QTime(0, 0)), DateTime::fromLocal(end, QTime(0, 0))};
}

}  // namespace

GoogleCalendarService::GoogleCalendarService(GoogleSignIn &signIn, QNetworkAccessManager &network,
                                             const Clock &clock, MemoCommands &commands,
                                             QObject *parent)
    : QObject(parent), m_signIn(signIn), m_network(network), m_clock(clock), m_commands(commands) {}

QFuture<bool> GoogleCalendarService::signInSilently() {
    return m_signIn.signInSilently();
}

QFuture<bool> GoogleCalendarService::signIn() {
    return m_signIn.signIn();
}

QFuture<void> GoogleCalendarService::signOut() {
    return m_signIn.signOut();
}

// Both conditions matter, because apiRequest() puts the token into the header without looking at
// it.
bool GoogleCalendarService::hasClient() const {
    return m_signIn.isSignedIn() && !m_signIn.accessToken().isEmpty();
}

// Reads the access token at the moment of the call, so requests have to be built inside an
// attempt. One built beforehand would go out again with the old token after a refresh.
QNetworkRequest GoogleCalendarService::apiRequest(const QString &path,
                                                  const QUrlQuery &query) const {
    QUrl url = ApiConfig::googleCalendarUrl().resolved(QUrl(path));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + m_signIn.accessToken().toLatin1());
    return request;
}

// Runs the attempt and, after a failure of whatever kind, refreshes the sign-in and runs it a
// second time. The second outcome goes straight to `done`, so there are at most two runs. An
// attempt must call its callback exactly once and must be able to start over; both functions are
// copied into the callbacks because the references may be gone when a reply comes.
void GoogleCalendarService::withRetry(const Attempt &attempt,
                                      const std::function<void(bool)> &done) {
    attempt([this, attempt, done](bool ok) {
        if (ok) {
            done(true);
            return;
        }
        whenFinished(m_signIn.refresh(), this, [this, attempt, done](QFuture<bool> refreshed) {
            // Without a token the second run could not be authorised, so the failure is reported
            // at once.
            if (!refreshed.result() || !hasClient()) {
                done(false);
                return;
            }
            attempt(done);
        });
    });
}

QJsonObject GoogleCalendarService::eventBody(const CalendarEventRequest &event) {
    QJsonObject start;
    QJsonObject end;
    if (event.allDay) {
        const auto dateText = [](const DateTime &t) {
            // The local date is needed, as the UTC date can be the day before: midnight on 5 March
            // in Berlin is 23:00 UTC on 4 March.
            return t.toLocal().date().toString(QStringLiteral("yyyy-MM-dd"));
        };
        // Google's end date of an all-day event is exclusive.
        start.insert(QStringLiteral("date"), dateText(event.start));
        end.insert(QStringLiteral("date"), dateText(event.end.addSecs(kSecondsPerDay)));
    } else {
        // The instant goes out in UTC and the zone name beside it: 14:30 in Berlin in winter
        // becomes 13:30 UTC. Google expands a recurrence in the named zone, so the name matters
        // even though the instant is already fixed.
        start.insert(QStringLiteral("dateTime"), event.start.toUtc().toIsoString());
        start.insert(QStringLiteral("timeZone"), event.timeZone);
        end.insert(QStringLiteral("dateTime"), event.end.toUtc().toIsoString());
        end.insert(QStringLiteral("timeZone"), event.timeZone);
    }
    QJsonObject body{{QStringLiteral("summary"), event.summary},
                     {QStringLiteral("start"), start},
                     {QStringLiteral("end"), end}};
    if (event.description) {
        body.insert(QStringLiteral("description"), *event.description);
    }
    if (event.location) {
        body.insert(QStringLiteral("location"), *event.location);
    }
    if (event.reminderMinutes && !event.reminderMinutes->isEmpty()) {
        QJsonArray overrides;
        for (const int minutes : *event.reminderMinutes) {
            overrides.append(QJsonObject{{QStringLiteral("method"), QStringLiteral("popup")},
                                         {QStringLiteral("minutes"), minutes}});
        }
        // Google takes overrides only when useDefault is false. With no overrides the whole object
        // is left out.
        body.insert(QStringLiteral("reminders"),
                    QJsonObject{{QStringLiteral("useDefault"), false},
                                {QStringLiteral("overrides"), overrides}});
    }
    if (event.recurrenceRule && !event.recurrenceRule->isEmpty()) {
        body.insert(QStringLiteral("recurrence"), QJsonArray{*event.recurrenceRule});
    }
    return body;
}

QFuture<std::optional<QJsonObject>> GoogleCalendarService::addEvent(
    const CalendarEventRequest &event) {
    // A missing sign-in and a failed insert both end in an empty result instead of an exception.
    if (!hasClient()) {
        return QtFuture::makeReadyFuture(std::optional<QJsonObject>());
    }
    const QByteArray body = QJsonDocument(eventBody(event)).toJson(QJsonDocument::Compact);
    // Shared by both runs and by the final callback. It stays empty until a run succeeds, so that
    // callback can ignore the success flag.
    auto created = std::make_shared<std::optional<QJsonObject>>();
    auto promise = std::make_shared<QPromise<std::optional<QJsonObject>>>();
    promise->start();
    const Attempt attempt = [this, body, created](std::function<void(bool)> done) {
        whenFinished(JsonHttp::send(m_network, apiRequest(kEventsPath), "POST", body), this,
                     [created, done](QFuture<Reply> answer) {
                         const Reply reply = answer.result();
                         if (!reply.ok() || text(reply.body, "id").isEmpty()) {
                             qCWarning(lcGoogleCalendar).noquote()
                                 << "[GoogleCalendarService] insert failed:" << failureOf(reply);
                             done(false);
                             return;
                         }
                         *created = reply.body;
                         done(true);
                     });
    };
    withRetry(attempt, [promise, created](bool) {
        promise->addResult(*created);
        promise->finish();
    });
    return promise->future();
}

QFuture<bool> GoogleCalendarService::deleteEvent(const QString &eventId) {
    // An empty id would leave a path that names the events collection instead of one event.
    if (!hasClient() || eventId.isEmpty()) {
        return QtFuture::makeReadyFuture(false);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Encoding keeps a character such as '/' or '?' inside the last path segment.
    const QString path = kEventsPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(eventId));
    const Attempt attempt = [this, path](std::function<void(bool)> done) {
        whenFinished(JsonHttp::send(m_network, apiRequest(path), "DELETE"), this,
                     [done](QFuture<Reply> answer) {
                         const Reply reply = answer.result();
                         if (!reply.ok()) {
                             qCWarning(lcGoogleCalendar).noquote()
                                 << "[GoogleCalendarService] delete failed:" << failureOf(reply);
                         }
                         done(reply.ok());
                     });
    };
    withRetry(attempt, [promise](bool ok) {
        promise->addResult(ok);
        promise->finish();
    });
    return promise->future();
}

// Fetches one page, appends its events to `items` and calls itself with the token of the next page
// until a reply has none. `done` is called once for the whole chain. On a failure, `items` keeps
// the pages read so far.
void GoogleCalendarService::fetchPages(const QString &pageToken, const QDateTime &timeMin,
                                       const QDateTime &timeMax,
                                       std::shared_ptr<QList<QJsonObject>> items,
                                       const std::function<void(bool)> &done) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("orderBy"), QStringLiteral("startTime"));
    // Makes Google list each occurrence of a series as an event of its own, with
    // "recurringEventId" naming the series, which importEvents() relies on. Ordering by start time
    // is accepted only together with this.
    query.addQueryItem(QStringLiteral("singleEvents"), QStringLiteral("true"));
    // The times have to be in UTC: an offset such as +01:00 would put a '+' into the query, which
    // servers commonly read as a space.
    query.addQueryItem(QStringLiteral("timeMin"), timeMin.toString(Qt::ISODateWithMs));
    query.addQueryItem(QStringLiteral("timeMax"), timeMax.toString(Qt::ISODateWithMs));
    if (!pageToken.isEmpty()) {
        query.addQueryItem(QStringLiteral("pageToken"), pageToken);
    }
    whenFinished(
        JsonHttp::send(m_network, apiRequest(kEventsPath, query), "GET"), this,
        [this, timeMin, timeMax, items, done](QFuture<Reply> answer) {
            const Reply reply = answer.result();
            if (!reply.ok()) {
                qCWarning(lcGoogleCalendar).noquote()
                    << "[GoogleCalendarService] listing failed:" << failureOf(reply);
                done(false);
                return;
            }
            // A page without items counts as empty; paging goes on.
            for (const QJsonValue &item : reply.body.value(QStringLiteral("items")).toArray()) {
                items->append(item.toObject());
            }
            const QString next = text(reply.body, "nextPageToken");
            if (next.isEmpty()) {
                done(true);
                return;
            }
            fetchPages(next, timeMin, timeMax, items, done);
        });
}

// A missing sign-in or a failed listing must surface as an exception. An empty list would tell
// importEvents() that the events in the window are gone, and it would pick their memos for
// removal.
QFuture<QList<QJsonObject>> GoogleCalendarService::getFutureEvents() {
    if (!hasClient()) {
        return QtFuture::makeExceptionalFuture<QList<QJsonObject>>(
            std::make_exception_ptr(TarnoError(kNotInitialized)));
    }
    // The window starts at midnight, not now, so events from earlier today are still listed.
    const auto [from, to] = windowFrom(m_clock.now(), kWindowMonths);
    const QDateTime timeMin = from.toUtc().toQDateTime();
    const QDateTime timeMax = to.toUtc().toQDateTime();
    auto items = std::make_shared<QList<QJsonObject>>();
    auto promise = std::make_shared<QPromise<QList<QJsonObject>>>();
    promise->start();
    // The whole paging loop is one attempt: a retry starts again from the first page.
    const Attempt attempt = [this, timeMin, timeMax, items](std::function<void(bool)> done) {
        // The first run may have failed after some pages; without this their events would be in
        // the list twice.
        items->clear();
        fetchPages({}, timeMin, timeMax, items, done);
    };
    withRetry(attempt, [promise, items](bool ok) {
        if (ok) {
            promise->addResult(*items);
        } else {
            promise->setException(std::make_exception_ptr(TarnoError(kNotInitialized)));
        }
        promise->finish();
    });
    return promise->future();
}

// Gives none for an event without a readable start, since a memo needs a date and a time. Each
// call makes a new memo id, so an existing memo is refreshed field by field and not replaced by
// the result.
std::optional<Memo> GoogleCalendarService::createMemoFromGoogleEvent(
    const QJsonObject &event) const {
    const std::optional<DateTime> start =
        eventTime(event.value(QStringLiteral("start")).toObject());
    if (!start) {
        return std::nullopt;
    }
    const QString id = text(event, "id");
    // The date is the local midnight of the start's day and the timestamp the start itself: 5
    // March 14:30 gives 5 March 00:00 and 5 March 14:30.
    Memo memo(Memo::newId(), DateTime::fromLocal(start->date(), QTime(0, 0)), *start,
              text(event, "summary"), m_clock.now());
    memo.eventEndTime = eventTime(event.value(QStringLiteral("end")).toObject());
    memo.eventLocation = optionalText(event, "location");
    memo.eventTimezone = optionalText(event.value(QStringLiteral("start")).toObject(), "timeZone");
    memo.recurrenceGroupId = optionalText(event, "recurringEventId");
    memo.calendarEventId = id;
    memo.originId = id;
    return memo;
}

// Copies the event's fields and keeps the memo's own id. When it returns false the memo is
// unchanged. Stamping updatedAt is what stops importEvents() from applying the same change again
// at the next sync.
bool GoogleCalendarService::updateMemoFromGoogleEvent(Memo &memo, const QJsonObject &event) const {
    const std::optional<Memo> fresh = createMemoFromGoogleEvent(event);
    if (!fresh) {
        return false;
    }
    memo.content = fresh->content;
    memo.date = fresh->date;
    memo.timestamp = fresh->timestamp;
    memo.eventEndTime = fresh->eventEndTime;
    memo.eventLocation = fresh->eventLocation;
    memo.eventTimezone = fresh->eventTimezone;
    memo.recurrenceGroupId = fresh->recurrenceGroupId;
    memo.updatedAt = m_clock.now();
    return true;
}

// Writes nothing to the journal: it appends to `stored` and `removed`, and the caller passes these
// on to be written.
CalendarSyncResult GoogleCalendarService::importEvents(const QList<QJsonObject> &events,
                                                       QList<Memo> &stored,
                                                       QList<Memo> &removed) const {
    const DateTime now = m_clock.now();
    const auto [windowStart, windowEnd] = windowFrom(now, kWindowMonths);
    const DateTime candidateStart = now.addSecs(-kCandidateHours * 3600);
    const QList<Memo> all = m_commands.journal().getAllMemos();
    // Pairing looks at every event memo, however old: an event that began long ago and
    // is still running is listed and must not get a second memo.
    QHash<QString, Memo> byEventId;
    for (const Memo &memo : all) {
        if (memo.calendarEventId) {
            // Occurrences of a local series share one id, so only the last of them stays here.
            // That is enough, as the series' id is only tested for presence.
            byEventId.insert(*memo.calendarEventId, memo);
        }
    }
    const QSet<QString> tombstones = m_commands.journal().getCalendarTombstones();
    QSet<QString> seen;
    CalendarSyncResult result;
    for (const QJsonObject &event : events) {
        const QString id = text(event, "id");
        if (id.isEmpty()) {
            continue;
        }
        // Done before any of the skips below, so an event with a tombstone or without a readable
        // start still counts as listed and its memo is not removed.
        seen.insert(id);
        // A series created here is one local memo per occurrence, all under the series'
        // id, while the listing gives each instance under its own id.
        const QString series = text(event, "recurringEventId");
        const bool localSeries = !series.isEmpty() && byEventId.contains(series);
        if (localSeries) {
            // The series' id does not appear among the instances' ids, so without this the local
            // occurrences would look deleted.
            seen.insert(series);
        }
        if (tombstones.contains(id)) {
            continue;
        }
        const auto existing = byEventId.find(id);
        if (existing == byEventId.end()) {
            // The occurrences already have their local memos; adding the instance would show it
            // twice.
            if (localSeries) {
                continue;
            }
            if (const std::optional<Memo> memo = createMemoFromGoogleEvent(event)) {
                // Entered here too, so that the same id later in the list meets this memo and is
                // not added again.
                byEventId.insert(id, *memo);
                stored.append(*memo);
                ++result.added;
            }
            continue;
        }
        Memo memo = *existing;
        // The memo's last write, not its start: a refresh stamps updatedAt, and an event
        // is edited long before it starts.
        const DateTime reference = memo.updatedAt.value_or(memo.createdAt);
        const auto updated = DateTime::parseIso(text(event, "updated"));
        // With a last write at 10:00, an event updated at 10:05 is applied and one updated at
        // 09:55 is not. An event without a readable "updated" never refreshes its memo.
        if (updated && reference.isBefore(*updated)) {
            if (updateMemoFromGoogleEvent(memo, event)) {
                *existing = memo;
                stored.append(memo);
                ++result.updated;
            }
        } else if (!memo.recurrenceGroupId && !series.isEmpty()) {
            // Fills in a series id the memo lacks. This is not counted as an update, and updatedAt
            // stays, so a later edit in Google is still recognised as newer.
            memo.recurrenceGroupId = series;
            *existing = memo;
            stored.append(memo);
        }
    }
    // Only memos the listing would have shown may go: recent ones whose time overlaps
    // the listed window.
    for (const Memo &memo : all) {
        // Walks the memos as read at the start, not the hash, so each occurrence of a local series
        // is judged on its own. A memo starting exactly at windowEnd is kept, because the listing
        // ends before that moment.
        if (!memo.calendarEventId || seen.contains(*memo.calendarEventId) ||
            !candidateStart.isBefore(memo.timestamp) || !memo.timestamp.isBefore(windowEnd)) {
            continue;
        }
        // Google lists an event when its end lies after the window's start.
        if (!windowStart.isBefore(memo.eventEndTime.value_or(memo.timestamp))) {
            continue;
        }
        removed.append(memo);
        ++result.removed;
    }
    return result;
}

QFuture<CalendarSyncResult> GoogleCalendarService::syncFromGoogle() {
    auto promise = std::make_shared<QPromise<CalendarSyncResult>>();
    promise->start();
    QFuture<CalendarSyncResult> future = promise->future();
    whenFinished(getFutureEvents(), this, [this, promise](QFuture<QList<QJsonObject>> listing) {
        QList<QJsonObject> events;
        try {
            // Rethrows the failure of the listing. Returning from the handler before
            // importEvents() leaves the stored memos untouched.
            events = listing.result();
        } catch (...) {
            promise->setException(std::make_exception_ptr(TarnoError(kNotInitialized)));
            promise->finish();
            return;
        }
        QList<Memo> stored;
        QList<Memo> removed;
        const CalendarSyncResult result = importEvents(events, stored, removed);
        // The counts are reported only after the write has ended, so a result means that the memos
        // are stored.
        whenFinished(m_commands.applyCalendarImport(stored, removed), this,
                     [promise, result](QFuture<void> written) {
                         try {
                             // The write is already over; the call is here because it rethrows a
                             // stored exception. Without it a failed write would be reported as a
                             // successful import.
                             written.waitForFinished();
                             promise->addResult(result);
                         } catch (...) {
                             promise->setException(std::current_exception());
                         }
                         promise->finish();
                     });
    });
    return future;
}
