/*
 * Drives a drag wheel with synthetic input, and the calendar event dialog against a development
 * server. The wheel tests send mouse, scroll and key events, wait for the settled signal and then
 * compare value and position. The dialog tests build a set of services around a fixed clock, sign
 * in where the case needs it, and reach the dialog's fields by object name. Their outcome is read
 * back from the dialog, the journal and the calendar service, so a save is checked on both the
 * local and the server side.
 */
#include "core/calendar/google_calendar_service.h"
#include "core/calendar/google_sign_in.h"
#include "core/calendar/recurrence_service.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/platform/platform_plugins.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/fake_credential_store.h"
#include "support/fixed_clock.h"
#include "support/following_url_launcher.h"

#include "ui/calendar/calendar_event_dialog.h"
#include "ui/calendar/drag_wheel.h"
#include "ui/calendar/wheel_time_picker.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

namespace {

// Given to the server at its start and expected again as the text of the account chip.
const QString kEmail = QStringLiteral("ann@example.com");
const QDate kDay(2026, 1, 10);

QString twoDigits(int value) {
    return QString::number(value);
}

// A pointer event at height `y` and time `ms`, as the window system sends it.
void sendMouse(QWidget *widget, QEvent::Type type, double y, quint64 ms) {
    const QPointF at(widget->width() / 2.0, y);
    // The last button argument is the state after the event, so a release reports no button held
    // while a press or move reports the left one.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    // The time is set by hand so that the speed of a drag comes from the numbers in the test and
    // not from how fast the machine runs it.
    event.setTimestamp(ms);
    QApplication::sendEvent(widget, &event);
}

// Angles are in eighths of a degree, so 120 is one notch of an ordinary mouse wheel and 60 is half
// of one. The pixel delta is left empty and there is no scroll phase, as with a plain wheel.
void sendWheel(QWidget *widget, int angle) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

class CalendarEventDialogTest : public QObject {
    Q_OBJECT

private:
    // The wheel holds the 24 values 0 to 23. The drag cases below count on 36 pixels per item at
    // this size, so a change here changes their numbers too.
    std::unique_ptr<DragWheel> shownWheel(int initial = 0) {
        auto wheel = std::make_unique<DragWheel>(24, initial, twoDigits);
        wheel->resize(60, 120);
        wheel->show();
        return wheel;
    }

    // The dialog's services against the development server, signed in or not.
    struct Services {
        // The body runs after all the members below are built. The server, the credential store
        // and the journal are thus ready before a test uses the services, but not yet while signIn
        // or calendar are being constructed.
        explicit Services(const DateTime &now) : clock(now) {
            server.useInThisProcess();
            platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
            journal.init(dir.path());
        }
        // A destructor's body runs before the members go, so the journal closes while its
        // directory is still there.
        ~Services() { journal.close(); }
        // The order of these members matters. They are built from top to bottom and destroyed in
        // reverse, and signIn, commands, calendar and recurrence take members declared above them.
        // Moving one above what it takes would hand it an object that does not exist yet.
        PlatformPlugins platform;
        QTemporaryDir dir;
        HiveService journal;
        DevServerProcess server{{QStringLiteral("--google-consent"), kEmail}};
        QNetworkAccessManager network;
        FakeCredentialStore credentials;
        FollowingUrlLauncher launcher;
        FixedClock clock;
        GoogleSignIn signIn{network, credentials, launcher};
        MemoCommands commands{journal};
        GoogleCalendarService calendar{signIn, network, clock, commands};
        RecurrenceService recurrence{clock, commands};
    };

private Q_SLOTS:
    // With 36 pixels per item, dragging down lowers the value: 0 minus 1 wraps to 23. Fifty pixels
    // up is about 1.4 items, so 5 becomes 6.4 and snaps to 6. Three items up from 22 give 25,
    // which wraps to 1. Fourteen pixels are about 0.4 of an item and snap back to 10.
    void wheel_dragAndReleaseSnapsAndWraps_data() {
        QTest::addColumn<int>("initial");
        QTest::addColumn<double>("dragPixels");
        QTest::addColumn<int>("expected");
        QTest::newRow("down one item wraps below 0") << 0 << 36.0 << 23;
        QTest::newRow("up a bit over one item snaps to one") << 5 << -50.0 << 6;
        QTest::newRow("up past the end wraps to the start") << 22 << -108.0 << 1;
        QTest::newRow("less than half an item stays") << 10 << 14.0 << 10;
    }
    void wheel_dragAndReleaseSnapsAndWraps() {
        QFETCH(int, initial);
        QFETCH(double, dragPixels);
        QFETCH(int, expected);
        auto wheel = shownWheel(initial);
        QSignalSpy settled(wheel.get(), &DragWheel::settled);
        // Slow moves: the release carries no fling.
        sendMouse(wheel.get(), QEvent::MouseButtonPress, 60, 1000);
        // Each half of the drag takes a full second, at most 54 pixels per second in these cases,
        // against 3600 in the fling test.
        sendMouse(wheel.get(), QEvent::MouseMove, 60 + dragPixels / 2, 2000);
        sendMouse(wheel.get(), QEvent::MouseMove, 60 + dragPixels, 3000);
        sendMouse(wheel.get(), QEvent::MouseButtonRelease, 60 + dragPixels, 3000);
        // The wait counts only signals that arrive while it runs, so the wheel has to settle later
        // from the event loop and not inside the release itself.
        QVERIFY(settled.wait());
        QCOMPARE(wheel->value(), expected);
        QCOMPARE(wheel->position(), double(expected));
    }

    void wheel_flingCarriesOn() {
        auto wheel = shownWheel(0);
        QSignalSpy settled(wheel.get(), &DragWheel::settled);
        // 36 pixels up in 10 ms: 3600 px/s, which carries 12 items further.
        sendMouse(wheel.get(), QEvent::MouseButtonPress, 80, 1000);
        sendMouse(wheel.get(), QEvent::MouseMove, 44, 1010);
        sendMouse(wheel.get(), QEvent::MouseButtonRelease, 44, 1010);
        QVERIFY(settled.wait());
        // One item comes from the 36 pixels of the drag and twelve from the fling.
        QCOMPARE(wheel->value(), 13);
    }

    void wheel_scrollStepsOneValuePerNotchAndSnaps() {
        auto wheel = shownWheel(3);
        QSignalSpy changed(wheel.get(), &DragWheel::valueChanged);
        QSignalSpy settled(wheel.get(), &DragWheel::settled);
        sendWheel(wheel.get(), 120);
        QCOMPARE(wheel->value(), 4);
        sendWheel(wheel.get(), 120);
        sendWheel(wheel.get(), -60);
        // Two notches up and half a notch down: 3 + 1 + 1 - 0.5. The position keeps the fraction
        // until the wheel settles.
        QCOMPARE(wheel->position(), 4.5);
        QVERIFY(settled.wait());
        // The three scroll events share one settling, which comes after the last of them.
        QCOMPARE(settled.size(), 1);
        QCOMPARE(wheel->position(), 5.0);
        QCOMPARE(wheel->value(), 5);
        // Only 3 to 4 and 4 to 5 count as changes. At 4.5 the value is still 5, so neither the
        // half notch back nor the final snap reports another.
        QCOMPARE(changed.size(), 2);

        // The keys step it too.
        QTest::keyClick(wheel.get(), Qt::Key_Up);
        QVERIFY(settled.wait());
        QCOMPARE(wheel->value(), 4);
    }

    // Digits typed in a row join into one number while it stays below 24. "17" passes through 1 on
    // its way to 17, but 95 is out of range, so the 5 starts a new number.
    void wheel_typedDigitsChooseTheValue_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("one digit") << "7" << 7;
        QTest::newRow("two digits make one number") << "17" << 17;
        QTest::newRow("a leading zero") << "08" << 8;
        QTest::newRow("no such hour starts again") << "95" << 5;
    }
    void wheel_typedDigitsChooseTheValue() {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        auto wheel = shownWheel(3);
        QSignalSpy settled(wheel.get(), &DragWheel::settled);
        QTest::keyClicks(wheel.get(), typed);
        QVERIFY(settled.wait());
        QCOMPARE(wheel->value(), expected);
        // Polled, because the position may still be moving towards the value that was chosen.
        QTRY_COMPARE(wheel->position(), double(expected));
    }

    void dialog_startPushesTheEndAndSavesAcrossMidnight() {
        // Opened at 23:40: 23:00 to 00:00, the end on the next day.
        Services services(DateTime::fromLocal(kDay, QTime(23, 40)));
        QVERIFY(await(services.signIn.signIn()));
        CalendarEventDialog dialog(kDay, services.calendar, services.recurrence, services.clock,
                                   services.commands);
        QCOMPARE(dialog.startTime(), QTime(23, 0));
        QCOMPARE(dialog.endTime(), QTime(0, 0));
        QCOMPARE(CalendarEventDialog::koreanDate(kDay), QStringLiteral("2026년 1월 10일 (토)"));

        // Emitting the picker's signal stands in for turning its wheels. The dialog answers within
        // the call, so the new end can be read at once.
        Q_EMIT dialog.startPicker()->timeChanged(QTime(14, 30));
        QCOMPARE(dialog.endTime(), QTime(15, 30));
        QCOMPARE(dialog.endPicker()->time(), QTime(15, 30));
        Q_EMIT dialog.endPicker()->timeChanged(QTime(10, 0));
        QCOMPARE(dialog.startTime(), QTime(14, 30));
        // The end was just set to 10:00, yet this start moves it to 00:15. A new start puts the
        // end one hour later and does not keep the length chosen before.
        Q_EMIT dialog.startPicker()->timeChanged(QTime(23, 15));
        QCOMPARE(dialog.endTime(), QTime(0, 15));

        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("saveButton"));
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("messageLabel"));
        // A title made only of spaces counts as empty, and the message is there as soon as the
        // click returns.
        dialog.findChild<QLineEdit *>(QStringLiteral("titleField"))->setText(QStringLiteral("  "));
        save->click();
        QCOMPARE(message->text(), QStringLiteral("Please enter a title"));

        dialog.findChild<QLineEdit *>(QStringLiteral("titleField"))
            ->setText(QStringLiteral(" Night shift "));
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("descriptionField"))
            ->setPlainText(QStringLiteral("Bring keys"));
        dialog.setRepeatChoice(QStringLiteral("MONTHLY"));
        dialog.findChild<QLineEdit *>(QStringLiteral("intervalField"))
            ->setText(QStringLiteral("0"));
        dialog.setReminderChoice(CalendarEventDialog::kReminderCustom);
        QSignalSpy saved(&dialog, &CalendarEventDialog::eventSaved);
        // Saving goes through the server, so the dialog reports it later and the test has to wait.
        // The signal's first argument is the id of the stored memo.
        save->click();
        QVERIFY(saved.wait());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const std::optional<Memo> memo = services.journal.getMemoById(saved.at(0).at(0).toString());
        QVERIFY(memo);
        QCOMPARE(memo->content, QStringLiteral("Night shift\nBring keys"));
        QCOMPARE(memo->timestamp, DateTime::fromLocal(kDay, QTime(23, 15)));
        // An end of 00:15 lies before the start of 23:15 on the clock, so it is stored on the
        // following day.
        QCOMPARE(memo->eventEndTime, DateTime::fromLocal(kDay.addDays(1), QTime(0, 15)));
        // The interval field held 0, which adds no INTERVAL part to the rule.
        QCOMPARE(memo->recurrenceRule, QStringLiteral("RRULE:FREQ=MONTHLY"));
        QCOMPARE(memo->recurrenceGroupId, memo->id);
        QCOMPARE(memo->eventTimezone, QStringLiteral("Asia/Seoul"));
        // Six monthly occurrences beside the base.
        QCOMPARE(services.journal.getAllMemos().size(), 7);
        // The journal holds seven memos, but the calendar receives the whole series as a single
        // event.
        const QList<QJsonObject> events = await(services.calendar.getFutureEvents());
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().value(QStringLiteral("summary")).toString(),
                 QStringLiteral("Night shift"));
        QCOMPARE(events.first().value(QStringLiteral("description")).toString(),
                 QStringLiteral("Bring keys"));
        // A custom reminder left empty sends none.
        QVERIFY(!events.first().contains(QStringLiteral("reminders")));
    }

    void dialog_changeAccountSignsOutAndCloses() {
        Services services(DateTime::fromLocal(kDay, QTime(9, 0)));
        QVERIFY(await(services.signIn.signIn()));
        CalendarEventDialog dialog(kDay, services.calendar, services.recurrence, services.clock,
                                   services.commands);
        dialog.show();
        auto *chip = dialog.findChild<QToolButton *>(QStringLiteral("accountChip"));
        QCOMPARE(chip->text(), kEmail);
        // Queued before the click because the click does not return while the account window is
        // open. The timer fires inside that window's own event loop and presses the button that
        // closes it.
        QTimer::singleShot(0, this, [] {
            QWidget *account = QApplication::activeModalWidget();
            QVERIFY(account);
            account->findChild<QPushButton *>(QStringLiteral("changeAccount"))->click();
        });
        chip->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!services.signIn.isSignedIn());
    }

    void dialog_refusedInsertStoresNothing() {
        // No sign-in follows here, unlike in the other dialog tests, and that is what makes the
        // insert fail.
        Services services(DateTime::fromLocal(kDay, QTime(9, 0)));
        CalendarEventDialog dialog(kDay, services.calendar, services.recurrence, services.clock,
                                   services.commands);
        dialog.findChild<QLineEdit *>(QStringLiteral("titleField"))
            ->setText(QStringLiteral("Call"));
        dialog.findChild<QCheckBox *>(QStringLiteral("allDaySwitch"))->setChecked(true);
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("saveButton"));
        save->click();
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("messageLabel"));
        QTRY_COMPARE(message->text(), QStringLiteral("Failed to register event"));
        // The button has to come back after a failure so that the user can try again, and the
        // empty journal shows that no memo was left without its event.
        QVERIFY(save->isEnabled());
        QVERIFY(services.journal.getAllMemos().isEmpty());
    }
};

QTEST_MAIN(CalendarEventDialogTest)
#include "calendar_event_dialog_test.moc"
