#include "core/calendar/google_calendar_service.h"

#include <QFuture>

// TODO: restore the Google session once calendar sync lands; there is no session to
// restore before that.
QFuture<void> GoogleCalendarService::signInSilently() {
    return QtFuture::makeReadyFuture();
}
