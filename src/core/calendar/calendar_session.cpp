/*
 * Builds the calendar services in member declaration order, so the network manager exists before
 * the sign-in and calendar that use it.
 */
#include "core/calendar/calendar_session.h"

CalendarSession::CalendarSession(CredentialStore &credentials, UrlLauncher &launcher,
                                 const Clock &clock, MemoCommands &commands, QObject *parent)
    : QObject(parent),
      m_signIn(std::make_shared<GoogleSignIn>(m_network, credentials, launcher)),
      m_calendar(*m_signIn, m_network, clock, commands),
      m_recurrence(clock, commands) {}
