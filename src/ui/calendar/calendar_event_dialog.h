#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QTime>

#include <optional>

class BusyButton;
class Clock;
class GoogleCalendarService;
class MemoCommands;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecurrenceService;
class WheelTimePicker;

// Creates one Google Calendar event for a day: inserts it into the calendar first and,
// only when that worked, stores its event memo and, for a repeating event, the
// occurrence memos. Closes with Accepted after a save; a save that finishes after the
// dialog closed still stores its memos.
class CalendarEventDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kReminderNone = -1;
    static constexpr int kReminderCustom = -2;
    static inline const QString kRepeatNone = QStringLiteral("none");
    static const QStringList kTimeZones;
    static constexpr int kMaxDescriptionLines = 3;

    CalendarEventDialog(const QDate &day, GoogleCalendarService &calendar,
                        RecurrenceService &recurrence, const Clock &clock, MemoCommands &commands,
                        QWidget *parent = nullptr);

    QDate selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDate &day);
    QTime startTime() const { return m_start; }
    QTime endTime() const { return m_end; }
    void setReminderChoice(int minutes);
    void setRepeatChoice(const QString &freq);
    void setTimeZone(const QString &zone);
    WheelTimePicker *startPicker() const { return m_startPicker; }
    WheelTimePicker *endPicker() const { return m_endPicker; }

    // "yyyy년 M월 d일 (E)" in Korean, whatever the language.
    static QString koreanDate(const QDate &day);
    static QString reminderLabel(int minutes);
    static QString repeatLabel(const QString &freq);

Q_SIGNALS:
    void eventSaved(const QString &memoId);

private:
    void buildUi();
    void refresh();
    void onStartChanged(QTime time);
    void saveEvent();
    void showMessage(const QString &text);
    void showAccountDialog();
    void pickDate();
    void pickReminder();
    void pickRepeat();
    void pickTimeZone();

    GoogleCalendarService &m_calendar;
    RecurrenceService &m_recurrence;
    const Clock &m_clock;
    MemoCommands &m_commands;
    QDate m_selectedDate;
    QTime m_start;
    QTime m_end;
    bool m_saving = false;
    QString m_repeat = kRepeatNone;
    int m_interval = 1;
    QString m_timeZone = kTimeZones.first();
    int m_reminder = kReminderNone;

    QLineEdit *m_title = nullptr;
    QCheckBox *m_allDay = nullptr;
    QWidget *m_times = nullptr;
    WheelTimePicker *m_startPicker = nullptr;
    WheelTimePicker *m_endPicker = nullptr;
    QPushButton *m_dateButton = nullptr;
    QLineEdit *m_location = nullptr;
    QPushButton *m_reminderButton = nullptr;
    QLineEdit *m_customReminder = nullptr;
    QPushButton *m_repeatButton = nullptr;
    QWidget *m_intervalRow = nullptr;
    QLineEdit *m_intervalField = nullptr;
    QLabel *m_intervalLabel = nullptr;
    QPushButton *m_timeZoneButton = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_message = nullptr;
    BusyButton *m_saveButton = nullptr;
};
