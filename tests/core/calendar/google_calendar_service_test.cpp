/*
 * Tests the exchange between Google Calendar and the journal against a local development server.
 * The fixture signs in first; the import tests then seed the server's event listing, run a sync,
 * and compare both the returned counts and the memos left in the journal. The remaining tests
 * insert and delete events, let tokens expire and sign out. A fixed clock decides which events are
 * past and when a memo was last updated.
 */
#include "core/calendar/google_calendar_service.h"

#include "core/calendar/google_sign_in.h"
#include "core/common/tarno_error.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/fake_credential_store.h"
#include "support/fixed_clock.h"
#include "support/following_url_launcher.h"
#include "support/journal_fixture.h"

#include <QJsonArray>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace {

// Serves both as the server's consenting account and as the account in seed(), so seeded events
// belong to the user who signs in.
const QString kEmail = QStringLiteral("ann@example.com");
// 2026-03-10 00:00 UTC; the tests run in Asia/Seoul (UTC+9).
const DateTime kNow = DateTime::fromLocal(QDate(2026, 3, 10), QTime(9, 0));

// The default update time lies nine days before kNow, so an event looks unchanged since its import
// unless a test passes a later one.
QJsonObject timed(const QString &id, const QString &summary, const QString &start,
                  const QString &end,
                  const QString &updated = QStringLiteral("2026-03-01T00:00:00Z")) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("start"),
             QJsonObject{{QStringLiteral("dateTime"), start},
                         {QStringLiteral("timeZone"), QStringLiteral("Asia/Seoul")}}},
            {QStringLiteral("end"), QJsonObject{{QStringLiteral("dateTime"), end}}},
            {QStringLiteral("updated"), updated}};
}

// The end date is exclusive, as in Google Calendar: a holiday on 15 March alone has first 15 March
// and after 16 March.
QJsonObject allDay(const QString &id, const QString &first, const QString &after) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("summary"), QStringLiteral("Holiday")},
            {QStringLiteral("start"), QJsonObject{{QStringLiteral("date"), first}}},
            {QStringLiteral("end"), QJsonObject{{QStringLiteral("date"), after}}},
            {QStringLiteral("updated"), QStringLiteral("2026-03-01T00:00:00Z")}};
}

// Wall-clock time in 2026 in the zone of the tests: local(3, 12, 10) is 01:00 UTC in Seoul.
// Without an hour it gives midnight, the form a memo's date takes.
DateTime local(int month, int day, int hour = 0, int minute = 0) {
    return DateTime::fromLocal(QDate(2026, month, day), QTime(hour, minute));
}

// Goes through the whole journal instead of stopping at the first match, so that a second memo for
// the same event is reported as a failure. Gives nullopt when no memo has the id.
std::optional<Memo> memoOfEvent(const HiveService &journal, const QString &eventId) {
    std::optional<Memo> found;
    for (const Memo &memo : journal.getAllMemos()) {
        if (memo.calendarEventId == eventId) {
            EXPECT_FALSE(found) << "two memos for " << eventId.toStdString();
            found = memo;
        }
    }
    return found;
}

// Members are built in declaration order, and the later ones take earlier ones as constructor
// arguments, so the journal, network, credentials, launcher and clock must stay above the objects
// that use them.
class GoogleCalendarServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the sign-in, which needs the server's settings in this process. If
        // the sign-in then fails, the fatal assertion keeps the test body from running.
        server.useInThisProcess();
        ASSERT_TRUE(await(calendar.signIn()));
    }

    // The key chooses the form of the listing: "events" takes a flat array, "pages" an array of
    // arrays with one entry for each page. Seeding "events" again replaces the earlier listing,
    // which is how the tests delete an event on the Google side.
    void seed(const QString &key, const QJsonArray &value) {
        ASSERT_EQ(server
                      .post(QStringLiteral("/google/test/events"),
                            {{QStringLiteral("email"), kEmail}, {key, value}})
                      .status,
                  200);
    }

    JournalFixture journal;
    DevServerProcess server{{QStringLiteral("--google-consent"), kEmail}};
    QNetworkAccessManager network;
    FakeCredentialStore credentials;
    FollowingUrlLauncher launcher;
    FixedClock clock{kNow};
    GoogleSignIn signIn{network, credentials, launcher};
    MemoCommands commands{journal.hive};
    GoogleCalendarService calendar{signIn, network, clock, commands};
};

TEST_F(GoogleCalendarServiceTest, importAddsRefreshesAndRemovesMemosOnce) {
    // Already here: an event running since three days ago (listed, its memo older than
    // a day), and one that ended last night (not listed, its memo from the last day).
    const auto eventMemo = [](const QString &eventId, const DateTime &start, const DateTime &end) {
        // The last argument sets the memo's age. At kNow, 09:00 on 10 March in Seoul, the running
        // event's memo is three days old and last night's is thirteen hours old.
        Memo memo(Memo::newId(), DateTime::fromLocal(start.date(), QTime(0, 0)), start, eventId,
                  start);
        memo.calendarEventId = eventId;
        memo.eventEndTime = end;
        return memo;
    };
    await(journal.hive.addMemo(eventMemo(QStringLiteral("running"), local(3, 7, 9), local(3, 12))));
    await(journal.hive.addMemo(
        eventMemo(QStringLiteral("lastNight"), local(3, 9, 20), local(3, 9, 21))));
    // Marks the event as deleted in the journal, so the import must not bring it back although
    // Google still has it.
    await(journal.hive.addCalendarTombstone(QStringLiteral("deletedHere")));
    // Start and end use different offsets on purpose: 02:00 UTC is 11:00 in Seoul, so the event
    // lasts one hour once both are converted.
    const QJsonObject dentist =
        timed(QStringLiteral("dentist"), QStringLiteral("Dentist"),
              QStringLiteral("2026-03-12T10:00:00+09:00"), QStringLiteral("2026-03-12T02:00:00Z"));
    QJsonArray events{dentist,
                      allDay(QStringLiteral("holiday"), QStringLiteral("2026-03-15"),
                             QStringLiteral("2026-03-16")),
                      timed(QStringLiteral("running"), QStringLiteral("Trip"),
                            QStringLiteral("2026-03-07T09:00:00+09:00"),
                            QStringLiteral("2026-03-12T00:00:00+09:00")),
                      timed(QStringLiteral("lastNight"), QStringLiteral("Dinner"),
                            QStringLiteral("2026-03-09T20:00:00+09:00"),
                            QStringLiteral("2026-03-09T21:00:00+09:00")),
                      timed(QStringLiteral("deletedHere"), QStringLiteral("Gone"),
                            QStringLiteral("2026-03-11T08:00:00+09:00"),
                            QStringLiteral("2026-03-11T09:00:00+09:00"))};
    seed(QStringLiteral("events"), events);

    // The counts are added, refreshed and removed memos. Only the dentist and the holiday are new:
    // the running event has its memo already, last night's ended twelve hours before kNow, and the
    // fifth has a tombstone.
    EXPECT_EQ(await(calendar.syncFromGoogle()), (CalendarSyncResult{2, 0, 0}));
    const auto dentistMemo = memoOfEvent(journal.hive, QStringLiteral("dentist"));
    ASSERT_TRUE(dentistMemo);
    EXPECT_EQ(dentistMemo->content, QStringLiteral("Dentist"));
    EXPECT_EQ(dentistMemo->date, local(3, 12));
    EXPECT_EQ(dentistMemo->timestamp, local(3, 12, 10));
    EXPECT_EQ(dentistMemo->eventEndTime, local(3, 12, 11));
    EXPECT_EQ(dentistMemo->eventTimezone, QStringLiteral("Asia/Seoul"));
    EXPECT_EQ(dentistMemo->originId, QStringLiteral("dentist"));
    const auto holiday = memoOfEvent(journal.hive, QStringLiteral("holiday"));
    ASSERT_TRUE(holiday);
    EXPECT_EQ(holiday->timestamp, local(3, 15));
    // The exclusive end date is kept as midnight at the start of 16 March, not turned into the
    // last minute of the 15th.
    EXPECT_EQ(holiday->eventEndTime, local(3, 16));
    EXPECT_FALSE(memoOfEvent(journal.hive, QStringLiteral("deletedHere")));

    // The same listing again changes nothing.
    EXPECT_EQ(await(calendar.syncFromGoogle()), (CalendarSyncResult{0, 0, 0}));
    // The dentist, the holiday and the two memos that were there before the first sync.
    EXPECT_EQ(journal.hive.getAllMemos().size(), 4);

    // Moved after the import, and the holiday deleted in Google.
    QJsonObject moved =
        timed(QStringLiteral("dentist"), QStringLiteral("Dentist (moved)"),
              QStringLiteral("2026-03-13T15:00:00+09:00"),
              QStringLiteral("2026-03-13T16:00:00+09:00"), QStringLiteral("2026-03-10T01:00:00Z"));
    // The new update time, 01:00 UTC on 10 March, is one hour after kNow, when the memo was
    // imported, so the event counts as changed. Replacing keeps the positions, so index 1 is still
    // the holiday.
    events.replace(0, moved);
    events.removeAt(1);
    seed(QStringLiteral("events"), events);
    EXPECT_EQ(await(calendar.syncFromGoogle()), (CalendarSyncResult{0, 1, 1}));
    const auto movedMemo = memoOfEvent(journal.hive, QStringLiteral("dentist"));
    ASSERT_TRUE(movedMemo);
    // The refresh edits the memo in place; removing and adding it again would give it a new id.
    EXPECT_EQ(movedMemo->id, dentistMemo->id);
    EXPECT_EQ(movedMemo->content, QStringLiteral("Dentist (moved)"));
    EXPECT_EQ(movedMemo->date, local(3, 13));
    // The update time comes from the local clock, not from the event, whose own value is an hour
    // later.
    EXPECT_EQ(movedMemo->updatedAt, kNow);
    EXPECT_FALSE(memoOfEvent(journal.hive, QStringLiteral("holiday")));
    // The removal leaves a tombstone under the memo's id, which is separate from the calendar
    // tombstone kept under an event's id.
    EXPECT_TRUE(journal.hive.isTombstoned(holiday->id));
    EXPECT_TRUE(memoOfEvent(journal.hive, QStringLiteral("running")));
    // This event has ended and is not listed, yet its memo stays: absence from the listing alone
    // is not enough to remove a memo.
    EXPECT_TRUE(memoOfEvent(journal.hive, QStringLiteral("lastNight")));
}

TEST_F(GoogleCalendarServiceTest, importKeepsASeriesMadeHereAndImportsOtherSeries) {
    // A weekly series created here: one memo per occurrence under the series' id. Google
    // lists its instances under ids of their own.
    Memo occurrence(Memo::newId(), local(3, 17), local(3, 17, 9), QStringLiteral("Standup"), kNow);
    // The memo holds the series' id, "weekly", while the listed instances are "weekly_17" and
    // "weekly_24". Comparing event ids alone would miss the match and import duplicates, so the
    // link must go through recurringEventId.
    occurrence.calendarEventId = QStringLiteral("weekly");
    occurrence.recurrenceGroupId = occurrence.id;
    occurrence.recurrenceRule = QStringLiteral("RRULE:FREQ=WEEKLY");
    await(journal.hive.addMemo(occurrence));
    // Builds one instance from 09:00 to 10:00 on the given day of March; series "remote" and day
    // "18" give the id "remote_18".
    const auto instance = [](const QString &series, const QString &day) {
        QJsonObject event = timed(series + u'_' + day, QStringLiteral("Standup"),
                                  QStringLiteral("2026-03-%1T09:00:00+09:00").arg(day),
                                  QStringLiteral("2026-03-%1T10:00:00+09:00").arg(day));
        event.insert(QStringLiteral("recurringEventId"), series);
        return event;
    };
    seed(QStringLiteral("events"),
         QJsonArray{instance(QStringLiteral("weekly"), QStringLiteral("17")),
                    instance(QStringLiteral("weekly"), QStringLiteral("24")),
                    instance(QStringLiteral("remote"), QStringLiteral("18"))});
    // Only "remote_18" is added. Both weekly instances are skipped, even the one on the 24th, for
    // which the journal has no memo of its own.
    EXPECT_EQ(await(calendar.syncFromGoogle()), (CalendarSyncResult{1, 0, 0}));
    EXPECT_TRUE(journal.hive.getMemoById(occurrence.id));
    const auto remote = memoOfEvent(journal.hive, QStringLiteral("remote_18"));
    ASSERT_TRUE(remote);
    // An imported instance takes its series' id as group id, so the memos of one series can be
    // handled together.
    EXPECT_EQ(remote->recurrenceGroupId, QStringLiteral("remote"));
    EXPECT_EQ(journal.hive.getAllMemos().size(), 2);

    // Once the series is gone from Google, so are its memos here.
    seed(QStringLiteral("events"), QJsonArray{});
    // Two go: the imported instance and the occurrence that was made in the journal.
    EXPECT_EQ(await(calendar.syncFromGoogle()), (CalendarSyncResult{0, 0, 2}));
}

TEST_F(GoogleCalendarServiceTest, importReadsEveryPageAndSkipsEventsWithoutIdOrStart) {
    const auto event = [](const char *id) {
        return timed(QString::fromLatin1(id), QString::fromLatin1(id),
                     QStringLiteral("2026-03-20T10:00:00+09:00"),
                     QStringLiteral("2026-03-20T11:00:00+09:00"));
    };
    // Each broken event starts out valid and loses a single field, so nothing else can be the
    // reason it is skipped.
    QJsonObject withoutId = event("x");
    withoutId.remove(QStringLiteral("id"));
    QJsonObject withoutStart = event("noStart");
    withoutStart.remove(QStringLiteral("start"));
    // The empty second page must not end the paging, and the event without an id must not cost its
    // neighbour on the third page. Two events remain to import.
    seed(QStringLiteral("pages"),
         QJsonArray{QJsonArray{event("first")}, QJsonArray{}, QJsonArray{withoutId, event("third")},
                    QJsonArray{withoutStart}});
    EXPECT_EQ(await(calendar.syncFromGoogle()), (CalendarSyncResult{2, 0, 0}));
    EXPECT_TRUE(memoOfEvent(journal.hive, QStringLiteral("first")));
    EXPECT_TRUE(memoOfEvent(journal.hive, QStringLiteral("third")));
    EXPECT_EQ(journal.hive.getAllMemos().size(), 2);
}

// The assertions read the event that addEvent returns from the server, and through it check the
// body that was sent.
TEST_F(GoogleCalendarServiceTest, insertSendsTheEventBody) {
    CalendarEventRequest holiday;
    holiday.summary = QStringLiteral("Holiday");
    holiday.start = local(3, 15);
    // The request ends at 23:59 on the holiday itself, while the body must name the day after, 16
    // March, because an all-day end is exclusive.
    holiday.end = local(3, 15, 23, 59);
    holiday.allDay = true;
    holiday.timeZone = QStringLiteral("Asia/Seoul");
    holiday.reminderMinutes = QList<int>{};
    const auto created = await(calendar.addEvent(holiday));
    ASSERT_TRUE(created);
    EXPECT_FALSE(created->value(QStringLiteral("id")).toString().isEmpty());
    EXPECT_EQ(created->value(QStringLiteral("start")).toObject(),
              (QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-03-15")}}));
    EXPECT_EQ(created->value(QStringLiteral("end")).toObject(),
              (QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-03-16")}}));
    // An empty reminder list, a missing rule and a missing description leave their keys out of the
    // body altogether.
    EXPECT_FALSE(created->contains(QStringLiteral("reminders")));
    EXPECT_FALSE(created->contains(QStringLiteral("recurrence")));
    EXPECT_FALSE(created->contains(QStringLiteral("description")));

    CalendarEventRequest standup;
    standup.summary = QStringLiteral("Standup");
    standup.start = local(3, 12, 10);
    standup.end = local(3, 12, 10, 30);
    standup.location = QStringLiteral("Room 4");
    standup.timeZone = QStringLiteral("Asia/Seoul");
    standup.reminderMinutes = QList<int>{10};
    standup.recurrenceRule = QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2");
    const auto weekly = await(calendar.addEvent(standup));
    ASSERT_TRUE(weekly);
    // 10:00 in Seoul is sent as 01:00 UTC, with the zone named beside it. Google needs the zone to
    // expand a recurring event.
    EXPECT_EQ(weekly->value(QStringLiteral("start")).toObject(),
              (QJsonObject{{QStringLiteral("dateTime"), QStringLiteral("2026-03-12T01:00:00.000Z")},
                           {QStringLiteral("timeZone"), QStringLiteral("Asia/Seoul")}}));
    EXPECT_EQ(weekly->value(QStringLiteral("location")).toString(), QStringLiteral("Room 4"));
    // Own reminders take effect only with the calendar's defaults switched off, so useDefault is
    // false whenever overrides are sent.
    EXPECT_EQ(
        weekly->value(QStringLiteral("reminders")).toObject(),
        (QJsonObject{{QStringLiteral("useDefault"), false},
                     {QStringLiteral("overrides"),
                      QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("popup")},
                                             {QStringLiteral("minutes"), 10}}}}}));
    EXPECT_EQ(weekly->value(QStringLiteral("recurrence")).toArray(),
              QJsonArray{QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2")});
    // One entry for each insert; the weekly series is not spread out into its occurrences here.
    EXPECT_EQ(await(calendar.getFutureEvents()).size(), 2);
}

TEST_F(GoogleCalendarServiceTest, expiredTokensAreRefreshedOnceAndSignOutStopsEverything) {
    CalendarEventRequest event;
    event.summary = QStringLiteral("Call");
    event.start = local(3, 11, 9);
    event.end = local(3, 11, 10);
    event.timeZone = QStringLiteral("Asia/Seoul");
    const auto created = await(calendar.addEvent(event));
    ASSERT_TRUE(created);
    const QString id = created->value(QStringLiteral("id")).toString();

    // Every access token stops working: the next call answers 401, then works after a
    // silent refresh.
    ASSERT_EQ(server.post(QStringLiteral("/google/test/expire"), {}).status, 200);
    EXPECT_TRUE(await(calendar.deleteEvent(id)));
    EXPECT_TRUE(await(calendar.getFutureEvents()).isEmpty());
    // The event is already gone, so a second delete gives false even though the token works again.
    EXPECT_FALSE(await(calendar.deleteEvent(id)));
    ASSERT_EQ(server.post(QStringLiteral("/google/test/expire"), {}).status, 200);
    // The tokens expired once more, so this covers the refresh inside a sync. The counts are zero
    // because the listing is empty and addEvent put no memo into the journal.
    EXPECT_EQ(await(calendar.syncFromGoogle()), (CalendarSyncResult{0, 0, 0}));

    await(calendar.signOut());
    EXPECT_FALSE(await(calendar.addEvent(event)));
    EXPECT_FALSE(await(calendar.deleteEvent(id)));
    // Adding and deleting report a missing sign-in as an empty or false result, but the sync
    // throws: zero counts would look like a sync that found nothing to do. Reaching ADD_FAILURE
    // means that it returned normally.
    try {
        await(calendar.syncFromGoogle());
        ADD_FAILURE() << "import while signed out";
    } catch (const TarnoError &e) {
        EXPECT_EQ(e.message(), GoogleCalendarService::kNotInitialized);
    }
}

}  // namespace
