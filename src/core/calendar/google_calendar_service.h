#pragma once

#include "core/calendar/calendar_event_request.h"
#include "core/calendar/calendar_sync_result.h"
#include "core/calendar/json_http.h"
#include "core/journal/memo.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class MemoCommands;
class GoogleSignIn;
class QNetworkAccessManager;
class QNetworkRequest;

// The user's primary Google calendar through the Calendar API v3: inserting and
// deleting events, listing the coming six months, and importing them as event memos.
// Every API call is tried once more after new tokens when it fails. Calls made while
// signed out do nothing and give an empty, false or absent result. Used on the
// user-interface thread.
class GoogleCalendarService : public QObject {
    Q_OBJECT

public:
    static inline const QString kNotInitialized = QStringLiteral("Calendar API not initialized");
    static constexpr int kWindowMonths = 6;
    static constexpr qint64 kCandidateHours = 24;

    GoogleCalendarService(GoogleSignIn &signIn, QNetworkAccessManager &network, const Clock &clock,
                          MemoCommands &commands, QObject *parent = nullptr);

    QFuture<bool> signInSilently();
    QFuture<bool> signIn();
    QFuture<void> signOut();
    GoogleSignIn &account() { return m_signIn; }

    // The created event (with its "id"); none when signed out or on failure.
    QFuture<std::optional<QJsonObject>> addEvent(const CalendarEventRequest &event);
    QFuture<bool> deleteEvent(const QString &eventId);
    // The single events from today's local midnight to the same day six months later;
    // fails with TarnoError when signed out or when the listing fails.
    QFuture<QList<QJsonObject>> getFutureEvents();
    // Imports the listed events as memos; fails with TarnoError(kNotInitialized) when
    // signed out or the listing fails, and then changes nothing.
    QFuture<CalendarSyncResult> syncFromGoogle();

    // The insert body of `event`.
    static QJsonObject eventBody(const CalendarEventRequest &event);
    // An event's memo: none when the event has no start.
    std::optional<Memo> createMemoFromGoogleEvent(const QJsonObject &event) const;

private:
    using Reply = JsonHttp::Reply;
    using Attempt = std::function<void(std::function<void(bool)>)>;

    bool hasClient() const;
    QNetworkRequest apiRequest(const QString &path, const QUrlQuery &query = {}) const;
    // Runs `attempt`; when it reports failure, refreshes the tokens and runs it once more.
    void withRetry(const Attempt &attempt, const std::function<void(bool)> &done);
    void fetchPages(const QString &pageToken, const QDateTime &timeMin, const QDateTime &timeMax,
                    std::shared_ptr<QList<QJsonObject>> items,
                    const std::function<void(bool)> &done);
    bool updateMemoFromGoogleEvent(Memo &memo, const QJsonObject &event) const;
    CalendarSyncResult importEvents(const QList<QJsonObject> &events, QList<Memo> &stored,
                                    QList<Memo> &removed) const;

    GoogleSignIn &m_signIn;
    QNetworkAccessManager &m_network;
    const Clock &m_clock;
    MemoCommands &m_commands;
};
