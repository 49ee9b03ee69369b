/*
 * Starts an import on a click and reports the outcome in a notice at the button. sync() sets the
 * busy state, and the continuation clears it after success and failure alike.
 */
#include "ui/settings/calendar_sync_button.h"

#include "core/calendar/google_calendar_service.h"
#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "ui/common/line_icons.h"
#include "ui/common/transient_notice.h"

namespace {
constexpr int kIconSize = 18;
}  // namespace

CalendarSyncButton::CalendarSyncButton(GoogleCalendarService &calendar, QWidget *parent)
    : BusyButton(AppLocalizations::current().calendarSyncButton(), parent), m_calendar(calendar) {
    setObjectName(QStringLiteral("calendarSyncButton"));
    setIcon(LineIcons::icon(LineIcons::Kind::refresh, kIconSize,
                            palette().color(QPalette::ButtonText)));
    connect(this, &QPushButton::clicked, this, &CalendarSyncButton::sync);
}

void CalendarSyncButton::sync() {
    // The busy state doubles as the "import running" flag, so a second call cannot start another
    // import alongside the first.
    if (isBusy()) {
        return;
    }
    setBusy(true);
    setEnabled(false);
    whenFinished(m_calendar.syncFromGoogle(), this, [this](QFuture<CalendarSyncResult> done) {
        const AppLocalizations &texts = AppLocalizations::current();
        QString message;
        try {
            // Rethrows a failed import's exception; the message then becomes the failure text,
            // without any counts.
            const CalendarSyncResult result = done.result();
            message = texts.calendarSyncDone(result.added, result.updated, result.removed);
        } catch (...) {
            message = texts.calendarSyncFailed();
        }
        setBusy(false);
        setEnabled(true);
        TransientNotice::show(this, message);
    });
}
