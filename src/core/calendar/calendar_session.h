#pragma once

#include "core/calendar/google_calendar_service.h"
#include "core/calendar/google_sign_in.h"
#include "core/calendar/recurrence_service.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <memory>

class Clock;
class CredentialStore;
class MemoCommands;
class UrlLauncher;

// The calendar's services for one run of the application, built on the platform
// plug-ins: the Google account, its calendar and the recurrence rules, which store their
// memos through the application's memo commands. Lives on the user-interface thread;
// the application object owns it.
class CalendarSession : public QObject {
    Q_OBJECT

public:
    CalendarSession(CredentialStore &credentials, UrlLauncher &launcher, const Clock &clock,
                    MemoCommands &commands, QObject *parent = nullptr);

    GoogleCalendarService &googleCalendar() { return m_calendar; }
    RecurrenceService &recurrence() { return m_recurrence; }
    // Shared with the device registry, which takes the ID token from it.
    std::shared_ptr<GoogleSignIn> googleAccount() const { return m_signIn; }

private:
    QNetworkAccessManager m_network;
    std::shared_ptr<GoogleSignIn> m_signIn;
    GoogleCalendarService m_calendar;
    RecurrenceService m_recurrence;
};
