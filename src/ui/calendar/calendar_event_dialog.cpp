/*
 * Builds a form for one calendar event and, on save, sends it to the calendar service and stores
 * it as a memo. The choices live in member fields; the pickers change them through the setters,
 * and refresh() copies them back into the row texts and visibility. Title, place, description and
 * custom reminder stay in their widgets until saveEvent() reads them. Saving is a chain of
 * futures: insert the event, store its memo, then generate the occurrences of a repeating one. The
 * end of that chain goes through one closure, which checks whether the dialog still exists before
 * touching it.
 */
#include "ui/calendar/calendar_event_dialog.h"

#include "core/calendar/google_calendar_service.h"
#include "core/calendar/google_sign_in.h"
#include "core/calendar/recurrence_service.h"
#include "core/common/when_finished.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/clock.h"
#include "ui/calendar/choice_sheet.h"
#include "ui/calendar/wheel_time_picker.h"
#include "ui/common/busy_button.h"
#include "ui/common/line_icons.h"
#include "ui/common/transient_notice.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both ends can be picked. The range limits the calendar in pickDate(); setSelectedDate() takes
// any valid date.
const QDate kEarliestDate(2020, 1, 1);
const QDate kLatestDate(2030, 1, 1);
constexpr qint64 kSecondsPerDay = 86400;

// Seconds are dropped, so start and end compare by the minute: 10:30 gives 630.
int minutesOf(QTime time) {
    return time.hour() * 60 + time.minute();
}

// A row that opens a sheet: its name on the left, the current choice on the right.
QPushButton *choiceRow(QWidget *parent, const QString &objectName) {
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    return button;
}

}  // namespace

// The names are both the text shown in the sheet and the value stored in the request and the memo.
// The first entry is the default zone of a new dialog, so reordering the list changes that
// default.
const QStringList CalendarEventDialog::kTimeZones{QStringLiteral("Asia/Seoul"),
                                                  QStringLiteral("Asia/Tokyo"),
                                                  QStringLiteral("Asia/Shanghai"),
                                                  QStringLiteral("Asia/Singapore"),
                                                  QStringLiteral("Asia/Kolkata"),
                                                  QStringLiteral("Asia/Dubai"),
                                                  QStringLiteral("Europe/London"),
                                                  QStringLiteral("Europe/Paris"),
                                                  QStringLiteral("Europe/Berlin"),
                                                  QStringLiteral("Europe/Moscow"),
                                                  QStringLiteral("America/New_York"),
                                                  QStringLiteral("America/Chicago"),
                                                  QStringLiteral("America/Denver"),
                                                  QStringLiteral("America/Los_Angeles"),
                                                  QStringLiteral("UTC")};

// The services are kept as references and must outlive the dialog. The times start at the current
// full hour and last one hour: opened at 14:35 it offers 14:00 to 15:00, and at 23:10 it offers
// 23:00 to 00:00, which saveEvent() reads as midnight of the next day.
CalendarEventDialog::CalendarEventDialog(const QDate &day, GoogleCalendarService &calendar,
                                         RecurrenceService &recurrence, const Clock &clock,
                                         MemoCommands &commands, QWidget *parent)
    : QDialog(parent),
      m_calendar(calendar),
      m_recurrence(recurrence),
      m_clock(clock),
      m_commands(commands),
      m_selectedDate(day) {
    const int hour = clock.now().toLocal().time().hour();
    m_start = QTime(hour, 0);
    m_end = QTime((hour + 1) % 24, 0);
    // The time pickers are built from m_start and m_end, so both must be set before this call, and
    // refresh() uses the widgets that buildUi() creates.
    buildUi();
    refresh();
}

// The locale is fixed so that the weekday matches the Korean date pattern: 5 March 2024 becomes
// "2024년 3월 5일 (화)".
QString CalendarEventDialog::koreanDate(const QDate &day) {
    return QLocale(QLocale::Korean, QLocale::SouthKorea)
        .toString(day, QStringLiteral("yyyy년 M월 d일 (ddd)"));
}

// Takes minutes before the event or one of the two negative markers for "none" and "custom". 1440
// is a full day (24 * 60); a count without a wording of its own, such as 30, falls through to the
// general "minutes before" text.
QString CalendarEventDialog::reminderLabel(int minutes) {
    const AppLocalizations &t = AppLocalizations::current();
    switch (minutes) {
        case kReminderNone:
            return t.reminderNone();
        case 0:
            return t.reminderAtTime();
        case 10:
            return t.reminderTenMinutes();
        case 60:
            return t.reminderOneHour();
        case 1440:
            return t.reminderOneDay();
        case kReminderCustom:
            return t.reminderCustom();
        default:
            return t.reminderMinutesBefore(minutes);
    }
}

// Maps the frequency word, which also goes into the recurrence rule, to its display text. The
// comparison is case-sensitive, and an unknown word reads as "no repeat", just like kRepeatNone.
QString CalendarEventDialog::repeatLabel(const QString &freq) {
    const AppLocalizations &t = AppLocalizations::current();
    if (freq == QLatin1String("DAILY")) {
        return t.repeatDaily();
    }
    if (freq == QLatin1String("WEEKLY")) {
        return t.repeatWeekly();
    }
    if (freq == QLatin1String("MONTHLY")) {
        return t.repeatMonthly();
    }
    if (freq == QLatin1String("YEARLY")) {
        return t.repeatYearly();
    }
    return t.repeatNone();
}

// Creates each widget once and wires it up. Texts and visibility that depend on the current
// choices are left to refresh(), so this must run once, before the first refresh().
void CalendarEventDialog::buildUi() {
    const AppLocalizations &t = AppLocalizations::current();
    setObjectName(QStringLiteral("calendarEventDialog"));
    setWindowTitle(t.eventNewEvent());
    auto *root = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(t.eventNewEvent(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(heading);
    const auto &account = m_calendar.account().account();
    auto *accountChip = new QToolButton(this);
    accountChip->setObjectName(QStringLiteral("accountChip"));
    accountChip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    accountChip->setIcon(
        LineIcons::icon(LineIcons::Kind::person, 16, palette().color(QPalette::WindowText)));
    accountChip->setAutoRaise(true);
    // Ignoring the width hint keeps a long address from widening the dialog: the chip takes
    // whatever the heading and the close button leave, and the tooltip carries the full text.
    accountChip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Without a signed-in account the chip has an empty text but stays clickable.
    const QString email = account ? account->email : QString();
    accountChip->setText(email);
    accountChip->setToolTip(email);
    connect(accountChip, &QToolButton::clicked, this, &CalendarEventDialog::showAccountDialog);
    header->addWidget(accountChip, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    root->addLayout(header);

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(t.eventTitle());
    root->addWidget(m_title);

    m_allDay = new QCheckBox(t.eventAllDay(), this);
    m_allDay->setObjectName(QStringLiteral("allDaySwitch"));
    // Toggling changes no field of its own: refresh() and saveEvent() both read the state from the
    // check box.
    connect(m_allDay, &QCheckBox::toggled, this, &CalendarEventDialog::refresh);
    root->addWidget(m_allDay);

    m_times = new QWidget(this);
    auto *times = new QHBoxLayout(m_times);
    times->setContentsMargins(0, 0, 0, 0);
    m_startPicker = new WheelTimePicker(m_start, m_times);
    m_startPicker->setObjectName(QStringLiteral("startPicker"));
    m_endPicker = new WheelTimePicker(m_end, m_times);
    m_endPicker->setObjectName(QStringLiteral("endPicker"));
    // Builds the two labelled columns in order; the "~" is added after the first one, so it ends
    // up between them.
    for (const auto &[label, picker] :
         {std::pair{t.eventStart(), m_startPicker}, std::pair{t.eventEnd(), m_endPicker}}) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(label, m_times), 0, Qt::AlignHCenter);
        column->addWidget(picker);
        times->addLayout(column, 1);
        if (picker == m_startPicker) {
            times->addWidget(new QLabel(QStringLiteral("~"), m_times));
        }
    }
    connect(m_startPicker, &WheelTimePicker::timeChanged, this,
            &CalendarEventDialog::onStartChanged);
    // The end is stored as picked, even when it is earlier than the start. saveEvent() then takes
    // it as a time on the following day.
    connect(m_endPicker, &WheelTimePicker::timeChanged, this, [this](QTime time) { m_end = time; });
    root->addWidget(m_times);

    m_dateButton = choiceRow(this, QStringLiteral("dateRow"));
    connect(m_dateButton, &QPushButton::clicked, this, &CalendarEventDialog::pickDate);
    root->addWidget(m_dateButton);

    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("locationField"));
    m_location->setPlaceholderText(t.eventLocation());
    root->addWidget(m_location);

    m_reminderButton = choiceRow(this, QStringLiteral("reminderRow"));
    connect(m_reminderButton, &QPushButton::clicked, this, &CalendarEventDialog::pickReminder);
    root->addWidget(m_reminderButton);
    m_customReminder = new QLineEdit(this);
    m_customReminder->setObjectName(QStringLiteral("customReminderField"));
    // The label for zero minutes with its digit removed leaves just the wording, so the
    // placeholder needs no translation of its own.
    m_customReminder->setPlaceholderText(t.reminderMinutesBefore(0).remove(QLatin1Char('0')) +
                                         QStringLiteral(" (") + t.reminderMinuteSuffix() +
                                         QLatin1Char(')'));
    // The validator blocks letters and a minus sign but still lets the field be empty, which is
    // why saveEvent() checks the number again.
    m_customReminder->setValidator(new QIntValidator(0, 1000000, m_customReminder));
    root->addWidget(m_customReminder);

    m_repeatButton = choiceRow(this, QStringLiteral("repeatRow"));
    connect(m_repeatButton, &QPushButton::clicked, this, &CalendarEventDialog::pickRepeat);
    root->addWidget(m_repeatButton);
    m_intervalRow = new QWidget(this);
    auto *interval = new QHBoxLayout(m_intervalRow);
    interval->setContentsMargins(0, 0, 0, 0);
    m_intervalField = new QLineEdit(QStringLiteral("1"), m_intervalRow);
    m_intervalField->setObjectName(QStringLiteral("intervalField"));
    m_intervalField->setAlignment(Qt::AlignCenter);
    m_intervalField->setMaximumWidth(60);
    // Reacts to typing, not to setText(). Text that is no number counts as 1; a typed 0 is kept
    // here and raised to 1 when saving.
    connect(m_intervalField, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const int parsed = text.trimmed().toInt(&ok);
        m_interval = ok ? parsed : 1;
    });
    interval->addWidget(m_intervalField);
    m_intervalLabel = new QLabel(m_intervalRow);
    interval->addWidget(m_intervalLabel, 1);
    root->addWidget(m_intervalRow);

    m_timeZoneButton = choiceRow(this, QStringLiteral("timeZoneRow"));
    connect(m_timeZoneButton, &QPushButton::clicked, this, &CalendarEventDialog::pickTimeZone);
    root->addWidget(m_timeZoneButton);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(t.eventDescription());
    // Room for kMaxDescriptionLines lines plus a small allowance; longer text scrolls inside the
    // field.
    m_description->setMaximumHeight(
        m_description->fontMetrics().lineSpacing() * kMaxDescriptionLines + 12);
    root->addWidget(m_description);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    m_message->hide();
    root->addWidget(m_message);

    m_saveButton = new BusyButton(t.eventNewEvent(), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(m_saveButton, &QPushButton::clicked, this, &CalendarEventDialog::saveEvent);
    root->addWidget(m_saveButton);
}

// Brings the widgets in line with the fields and can be called at any time after buildUi().
// Whatever changes m_selectedDate, m_reminder, m_repeat, m_timeZone or m_saving has to call it, or
// the form keeps showing the old value.
void CalendarEventDialog::refresh() {
    const AppLocalizations &t = AppLocalizations::current();
    // An all-day event has no times. The pickers are hidden, not reset, so switching back brings
    // the earlier times up again.
    m_times->setVisible(!m_allDay->isChecked());
    m_dateButton->setText(QStringLiteral("📅  ") + koreanDate(m_selectedDate));
    m_reminderButton->setText(t.eventReminder() + QStringLiteral(":  ") +
                              reminderLabel(m_reminder));
    m_customReminder->setVisible(m_reminder == kReminderCustom);
    m_repeatButton->setText(t.eventRepeat() + QStringLiteral(":  ") + repeatLabel(m_repeat));
    m_intervalRow->setVisible(m_repeat != kRepeatNone);
    m_intervalLabel->setText(repeatLabel(m_repeat));
    m_timeZoneButton->setText(t.eventTimezone() + QStringLiteral(":  ") + m_timeZone);
    // The disabled button is the visible half of the guard against a second save; the check of
    // m_saving in saveEvent() is the other half.
    m_saveButton->setEnabled(!m_saving);
    m_saveButton->setBusy(m_saving);
}

// An invalid date is ignored and the previous one kept, so the dialog still has a day to save to
// if it was opened with one.
void CalendarEventDialog::setSelectedDate(const QDate &day) {
    if (day.isValid()) {
        m_selectedDate = day;
        refresh();
    }
}

// Accepts a minute count or one of the kReminder markers. Text already typed in the custom field
// survives a switch to another choice, but it is used only while kReminderCustom is chosen.
void CalendarEventDialog::setReminderChoice(int minutes) {
    m_reminder = minutes;
    refresh();
}

void CalendarEventDialog::setRepeatChoice(const QString &freq) {
    m_repeat = freq;
    // Dropping the repeat also resets the interval, so choosing a frequency later starts at 1
    // again. The field and m_interval are both set because setText() does not emit textEdited.
    if (freq == kRepeatNone) {
        m_interval = 1;
        m_intervalField->setText(QStringLiteral("1"));
    }
    refresh();
}

void CalendarEventDialog::setTimeZone(const QString &zone) {
    m_timeZone = zone;
    refresh();
}

// Keeps a gap after the start by moving the end one hour past it when needed. With an end of
// 10:00, a new start of 10:30 moves the end to 11:30, while a start of 09:45 leaves it alone. A
// late start wraps round: 23:15 gives 00:15, which saveEvent() places on the next day.
void CalendarEventDialog::onStartChanged(QTime time) {
    m_start = time;
    // The end follows a start that reaches it; moving the end never moves the start.
    if (minutesOf(m_start) >= minutesOf(m_end)) {
        m_end = QTime((m_start.hour() + 1) % 24, m_start.minute());
        // The picker holds its own copy of the time, so it has to be told about the new end as
        // well.
        m_endPicker->setTime(m_end);
    }
}

void CalendarEventDialog::pickDate() {
    // The picker lives on the stack while exec() runs its own event loop; its child widgets go
    // with it, so the date is read before the method returns.
    QDialog picker(this);
    auto *layout = new QVBoxLayout(&picker);
    auto *calendar = new QCalendarWidget(&picker);
    calendar->setDateRange(kEarliestDate, kLatestDate);
    calendar->setSelectedDate(m_selectedDate);
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    // Double-clicking a day or pressing Enter on it confirms at once, without the OK button.
    connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
    layout->addWidget(buttons);
    if (picker.exec() == QDialog::Accepted) {
        setSelectedDate(calendar->selectedDate());
    }
}

void CalendarEventDialog::pickReminder() {
    QList<ChoiceSheet::Choice> choices;
    // The same minute values have their own texts in reminderLabel(). A value added here without a
    // case there gets the general "minutes before" wording.
    for (const int minutes : {kReminderNone, 0, 10, 60, 1440, kReminderCustom}) {
        choices.append({minutes, reminderLabel(minutes)});
    }
    // A sheet that returns nothing leaves the reminder as it was.
    if (const auto chosen = ChoiceSheet::choose(this, AppLocalizations::current().eventReminder(),
                                                choices, m_reminder)) {
        setReminderChoice(chosen->toInt());
    }
}

void CalendarEventDialog::pickRepeat() {
    QList<ChoiceSheet::Choice> choices;
    // The values are the frequency words repeatLabel() knows; the chosen one is later handed to
    // buildRRule() unchanged.
    for (const QString &freq : {kRepeatNone, QStringLiteral("DAILY"), QStringLiteral("WEEKLY"),
                                QStringLiteral("MONTHLY"), QStringLiteral("YEARLY")}) {
        choices.append({freq, repeatLabel(freq)});
    }
    if (const auto chosen = ChoiceSheet::choose(this, AppLocalizations::current().eventRepeat(),
                                                choices, m_repeat)) {
        setRepeatChoice(chosen->toString());
    }
}

void CalendarEventDialog::pickTimeZone() {
    QList<ChoiceSheet::Choice> choices;
    for (const QString &zone : kTimeZones) {
        choices.append({zone, zone});
    }
    if (const auto chosen = ChoiceSheet::choose(this, AppLocalizations::current().eventTimezone(),
                                                choices, m_timeZone, 0.5)) {
        setTimeZone(chosen->toString());
    }
}

// Shows the linked account and offers to change it. The change button accepts the inner dialog;
// closing it in another way leaves the account and the event form untouched.
void CalendarEventDialog::showAccountDialog() {
    const AppLocalizations &t = AppLocalizations::current();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("accountDialog"));
    dialog.setWindowTitle(t.accountLinkedTitle());
    auto *layout = new QVBoxLayout(&dialog);
    auto *heading = new QLabel(t.accountLinkedTitle(), &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    const auto &account = m_calendar.account().account();
    // A missing account and an account with an empty name both show the "no name" text.
    const QString name =
        account && !account->displayName.isEmpty() ? account->displayName : t.accountNoName();
    layout->addWidget(new QLabel(name, &dialog));
    if (account && !account->email.isEmpty()) {
        layout->addWidget(new QLabel(account->email, &dialog));
    }
    auto *change = new QPushButton(t.accountChange(), &dialog);
    change->setObjectName(QStringLiteral("changeAccount"));
    connect(change, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(change);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The next Schedule asks for a sign-in, where another account can be chosen.
    m_calendar.signOut();
    // This dialog is hidden after reject(), so the notice is attached to the parent instead.
    // Without a parent there is no notice. Whatever was entered in the form is dropped.
    QWidget *anchor = parentWidget();
    reject();
    if (anchor != nullptr) {
        TransientNotice::show(anchor, t.accountDisconnected());
    }
}

void CalendarEventDialog::showMessage(const QString &text) {
    m_message->setText(text);
    m_message->show();
}

// Checks the title, builds the request from fields and widgets, then starts the asynchronous chain
// and returns at once. m_saving stays set until the closure `finish` runs, so each path through
// the chain has to end in a call to it; a path that forgets it leaves the button busy.
void CalendarEventDialog::saveEvent() {
    const AppLocalizations &t = AppLocalizations::current();
    // A title of spaces alone counts as empty. This check comes before m_saving is set, so
    // returning here leaves the form usable.
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        showMessage(t.eventTitleRequired());
        return;
    }
    if (m_saving) {
        return;
    }
    m_saving = true;
    // Clears the error of an earlier attempt, so that a message seen afterwards belongs to this
    // save.
    m_message->hide();
    refresh();

    CalendarEventRequest request;
    request.summary = title;
    request.allDay = m_allDay->isChecked();
    if (request.allDay) {
        // An all-day event carries midnight of the chosen day as both start and end; the hidden
        // picker times are not used.
        request.start = DateTime::fromLocal(m_selectedDate, QTime(0, 0));
        request.end = request.start;
    } else {
        request.start = DateTime::fromLocal(m_selectedDate, m_start);
        request.end = DateTime::fromLocal(m_selectedDate, m_end);
        // An end at or before the start lies on the next day.
        if (!request.start.isBefore(request.end)) {
            // For 23:00 to 00:00 the end first lies 23 hours before the start on the same date;
            // one day more makes it a one-hour event. Equal times give an event of 24 hours.
            request.end = request.end.addSecs(kSecondsPerDay);
        }
    }
    const QString description = m_description->toPlainText().trimmed();
    const QString location = m_location->text().trimmed();
    // Empty texts leave the optional members unset, so "not given" stays distinct from an empty
    // string in the request and in the memo built from it.
    if (!description.isEmpty()) {
        request.description = description;
    }
    if (!location.isEmpty()) {
        request.location = location;
    }
    request.timeZone = m_timeZone;
    // Zero is a real reminder, at the time of the event, hence >= 0; both markers are negative.
    // With "custom" chosen and no usable number in the field, the request goes out without
    // reminder minutes.
    if (m_reminder >= 0) {
        request.reminderMinutes = QList<int>{m_reminder};
    } else if (m_reminder == kReminderCustom) {
        bool ok = false;
        const int minutes = m_customReminder->text().trimmed().toInt(&ok);
        if (ok && minutes >= 0) {
            request.reminderMinutes = QList<int>{minutes};
        }
    }
    if (m_repeat != kRepeatNone) {
        bool ok = false;
        const int parsed = m_intervalField->text().trimmed().toInt(&ok);
        // The interval is read again from the field and raised to at least 1: "3" gives 3, while
        // "0" and an empty field give 1.
        m_interval = std::max(ok ? parsed : 1, 1);
        request.recurrenceRule = RecurrenceService::buildRRule(m_repeat, m_interval);
    }

    // The steps after the insert run with the service as context: a dialog closed in the
    // meantime still gets its memos stored.
    QPointer<CalendarEventDialog> self(this);
    // The callbacks may run after the dialog is gone, so they capture these pointers and copies of
    // the values, not `this`. The two services must therefore outlive the whole chain.
    RecurrenceService *recurrence = &m_recurrence;
    MemoCommands *commands = &m_commands;
    const DateTime now = m_clock.now();
    const QDate day = m_selectedDate;
    // The common end of the chain: a memo id means success, nullopt means failure. On failure the
    // dialog stays open with its input and an error; on success eventSaved() goes out before the
    // dialog closes.
    const auto finish = [self](const std::optional<QString> &memoId) {
        // The user may have closed the dialog while the save was running; then there is nothing
        // left to update.
        if (!self) {
            return;
        }
        self->m_saving = false;
        self->refresh();
        if (!memoId) {
            self->showMessage(AppLocalizations::current().eventRegisterFailed());
            return;
        }
        Q_EMIT self->eventSaved(*memoId);
        // Taken before accept(), because the notice belongs on the parent once this dialog is
        // closed.
        QWidget *anchor = self->parentWidget();
        self->accept();
        if (anchor != nullptr) {
            TransientNotice::show(anchor, AppLocalizations::current().eventRegistered());
        }
    };
    whenFinished(m_calendar.addEvent(request), &m_calendar,
                 [request, day, now, recurrence, commands,
                  finish](QFuture<std::optional<QJsonObject>> inserted) {
                     const std::optional<QJsonObject> event = inserted.result();
                     // No event from the calendar means no memo either: the chain stops before
                     // anything is stored.
                     if (!event) {
                         finish(std::nullopt);
                         return;
                     }
                     // The memo text is the title, followed by the description on a new line if
                     // there is one: "Lunch" and "Bring notes" become "Lunch\nBring notes".
                     QString content = request.summary;
                     if (request.description) {
                         content += QLatin1Char('\n') + *request.description;
                     }
                     Memo memo(Memo::newId(), DateTime::fromLocal(day, QTime(0, 0)), request.start,
                               content, now);
                     // Links the memo to the calendar entry through the id in the service's reply.
                     memo.calendarEventId = event->value(QStringLiteral("id")).toString();
                     memo.eventEndTime = request.end;
                     memo.eventLocation = request.location;
                     memo.eventTimezone = request.timeZone;
                     memo.recurrenceRule = request.recurrenceRule;
                     if (request.recurrenceRule) {
                         // The first memo of a series lends its own id to the group. It has to be
                         // set before saveMemo() and generateRecurringMemos(), as both receive
                         // this memo.
                         memo.recurrenceGroupId = memo.id;
                     }
                     QFuture<void> stored = commands->saveMemo(memo);
                     const std::optional<QString> rule = request.recurrenceRule;
                     // The application object is the context here, so this step depends on neither
                     // the dialog nor the calendar service.
                     whenFinished(
                         stored, QCoreApplication::instance(),
                         [memo, rule, recurrence, finish](QFuture<void> done) {
                             try {
                                 // The future has already finished, so this does not block; the
                                 // call is there because it rethrows an exception stored in the
                                 // future.
                                 done.waitForFinished();
                             } catch (const std::exception &e) {
                                 qWarning("[CalendarEventDialog] storing the event memo failed: %s",
                                          e.what());
                                 finish(std::nullopt);
                                 return;
                             }
                             // An event that does not repeat is complete once its memo is stored.
                             if (!rule) {
                                 finish(memo.id);
                                 return;
                             }
                             // Starts only after the first memo has been stored, so occurrences
                             // are not generated for a series whose first memo failed.
                             whenFinished(recurrence->generateRecurringMemos(memo, *rule),
                                          QCoreApplication::instance(),
                                          [memo, finish](QFuture<QList<Memo>> occurrences) {
                                              try {
                                                  occurrences.waitForFinished();
                                              } catch (const std::exception &e) {
                                                  qWarning(
                                                      "[CalendarEventDialog] storing "
                                                      "occurrences failed: %s",
                                                      e.what());
                                              }
                                              // Also reached after a failure, which is just
                                              // logged: the event and its first memo exist by
                                              // then, so the save is reported as done.
                                              finish(memo.id);
                                          });
                         });
                 });
}
