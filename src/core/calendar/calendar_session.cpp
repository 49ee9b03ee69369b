#include "core/calendar/calendar_session.h"

CalendarSession::CalendarSession(CredentialStore &credentials, UrlLauncher &launcher,
                                 const Clock &clock, QObject *parent)
    : QObject(parent),
      m_signIn(std::make_shared<GoogleSignIn>(m_network, credentials, launcher)),
      m_calendar(*m_signIn, m_network, clock),
      m_recurrence(clock) {}
