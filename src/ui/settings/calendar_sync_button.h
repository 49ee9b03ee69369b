#pragma once

#include "ui/common/busy_button.h"

class GoogleCalendarService;

// "Sync Calendar": runs the Google Calendar import and tells its counts, or that it
// failed, in a notice. Busy and disabled while the import runs.
class CalendarSyncButton : public BusyButton {
    Q_OBJECT

public:
    explicit CalendarSyncButton(GoogleCalendarService &calendar, QWidget *parent = nullptr);

private:
    void sync();

    GoogleCalendarService &m_calendar;
};
