/*
 * Exercises the calendar widget as its host would use it: header buttons by width and space tier,
 * week and month formats, the first and last page, picking by mouse and keys, memo marks, the
 * moving highlight and the theme button. Each test gets its own fixture with a store and settings,
 * and builds a visible calendar from it. Picked dates are passed back as the selected date, so a
 * click runs the full loop from grid to signal to selection. Animated values are polled, while the
 * targets of the fades are mostly read directly.
 */
#include "core/settings/app_settings.h"
#include "support/timeline_fixture.h"

#include "ui/calendar/calendar_grid.h"
#include "ui/calendar/calendar_widget.h"
#include "ui/common/theme_notifier.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

// Lets the test tables carry the tier as a column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SpaceTier)

namespace {

// Reads the data attached to the actions and not their visible text, so wording can change without
// touching the expected lists.
QStringList menuValues(const CalendarWidget &calendar) {
    QStringList values;
    for (const QAction *action : calendar.overflowMenu()->actions()) {
        values << action->data().toString();
    }
    return values;
}

// Clicks the centre of `day`'s cell, as a user picks it.
void pick(CalendarWidget &calendar, const QDate &day) {
    // A day that is not on the current page has no cell. The check then fails the test, but it
    // leaves only this helper, and the caller carries on.
    const std::optional<QRectF> cell = calendar.grid()->cellRect(day);
    QVERIFY(cell);
    QTest::mouseClick(calendar.grid(), Qt::LeftButton, {}, cell->center().toPoint());
}

}  // namespace

class CalendarWidgetTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TimelineFixture> m_fixture;

    // Returns null if the window does not appear in time, so callers verify the pointer before
    // using it. The selection is fed back through the connection made at the end, without which a
    // pick would emit its signal and leave the selected date as it was.
    std::unique_ptr<CalendarWidget> shown(const QDate &selected, SpaceTier tier, int width = 480) {
        auto calendar =
            std::make_unique<CalendarWidget>(m_fixture->hive, m_fixture->settings, selected, tier);
        calendar->resize(width, 420);
        calendar->show();
        if (!QTest::qWaitForWindowExposed(calendar.get())) {
            return nullptr;
        }
        // The host passes the pick straight back, as the home screen does.
        QObject::connect(calendar.get(), &CalendarWidget::dateSelected, calendar.get(),
                         &CalendarWidget::setSelectedDate);
        return calendar;
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around every test function and every row of its table, so no
    // memo or setting carries over. The calendar is a local of the test and is gone before cleanup
    // drops the fixture it was built from.
    void init() { m_fixture = std::make_unique<TimelineFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // At 399 pixels the comfortable and spacious tiers fold all but search into the menu, and only
    // spacious offers the format entry there. Compact keeps the same two buttons at either width
    // and needs no menu. Without a settings screen its entry disappears and the others keep their
    // order.
    void header_buttonsFollowWidthAndTier_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<SpaceTier>("tier");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("menu");
        const QString search = QStringLiteral("searchButton");
        const QString refresh = QStringLiteral("refreshButton");
        const QString more = QStringLiteral("moreButton");
        QTest::newRow("399 comfortable: no format entry")
            << 399 << SpaceTier::comfortable << true << QStringList{search, more}
            << QStringList{QStringLiteral("refresh"), QStringLiteral("settings"),
                           QStringLiteral("theme")};
        QTest::newRow("399 spacious: four entries")
            << 399 << SpaceTier::spacious << true << QStringList{search, more}
            << QStringList{QStringLiteral("refresh"), QStringLiteral("settings"),
                           QStringLiteral("theme"), QStringLiteral("calendarToggle")};
        QTest::newRow("399 spacious without a settings screen")
            << 399 << SpaceTier::spacious << false << QStringList{search, more}
            << QStringList{QStringLiteral("refresh"), QStringLiteral("theme"),
                           QStringLiteral("calendarToggle")};
        QTest::newRow("399 compact: a row")
            << 399 << SpaceTier::compact << true << QStringList{search, refresh} << QStringList();
        QTest::newRow("800 compact: search and refresh only")
            << 800 << SpaceTier::compact << true << QStringList{search, refresh} << QStringList();
        QTest::newRow("800 spacious: the full row")
            << 800 << SpaceTier::spacious << true
            << QStringList{search, refresh, QStringLiteral("settingsButton"),
                           QStringLiteral("themeButton"), QStringLiteral("formatButton")}
            << QStringList();
    }
    void header_buttonsFollowWidthAndTier() {
        QFETCH(int, width);
        QFETCH(SpaceTier, tier);
        QFETCH(bool, settings);
        QFETCH(QStringList, menu);
        auto calendar = shown(QDate(2025, 3, 7), tier, width);
        QVERIFY(calendar);
        // Set after the window is shown, so the header has to rebuild itself in place.
        calendar->setSettingsAvailable(settings);
        QTEST(calendar->visibleHeaderButtons(), "buttons");
        // An empty list stands for a header without a menu button, where there is nothing to
        // compare.
        if (!menu.isEmpty()) {
            QCOMPARE(menuValues(*calendar), menu);
        }
    }

    void header_followsTheWindowWhenItIsResized() {
        auto calendar = shown(QDate(2025, 3, 7), SpaceTier::comfortable, 800);
        QVERIFY(calendar);
        QVERIFY(!calendar->visibleHeaderButtons().contains(QStringLiteral("moreButton")));
        calendar->resize(399, calendar->height());
        // Polled, since the header may follow the new width only after the resize call has
        // returned.
        QTRY_VERIFY(calendar->visibleHeaderButtons().contains(QStringLiteral("moreButton")));
    }

    void format_switchesToWeekWhenTheTierLeavesSpacious() {
        auto calendar = shown(QDate(2025, 3, 20), SpaceTier::spacious);
        QVERIFY(calendar);
        calendar->toggleFormat();
        QCOMPARE(calendar->format(), CalendarWidget::Format::month);
        // Weeks start on Sunday and 1 March 2025 is a Saturday, so the page runs from 23 February
        // to 5 April, which is 42 cells.
        QCOMPARE(calendar->grid()->days().size() / 7, 6);  // March 2025 spans six weeks
        // Paging moves the focused day into February and leaves the selection on 20 March. That
        // makes the later jump back to the selection visible.
        calendar->changePage(-1);
        QCOMPARE(calendar->focusedDay().month(), 2);

        // Leaving the spacious tier forces the week format and returns to the selected day. 20
        // March is a Thursday, so its week starts on Sunday the 16th.
        calendar->setSpaceTier(SpaceTier::comfortable);
        QCOMPARE(calendar->format(), CalendarWidget::Format::week);
        QCOMPARE(calendar->focusedDay(), QDate(2025, 3, 20));
        QCOMPARE(calendar->grid()->days().first(), QDate(2025, 3, 16));
        QCOMPARE(calendar->grid()->days().size(), 7);
    }

    void pick_lastDayWorks_andNoPageLiesBeyondIt() {
        auto calendar = shown(QDate(2030, 12, 20), SpaceTier::spacious);
        QVERIFY(calendar);
        calendar->toggleFormat();
        QSignalSpy picked(calendar.get(), &CalendarWidget::dateSelected);
        pick(*calendar, QDate(2030, 12, 31));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toDate(), QDate(2030, 12, 31));
        QCOMPARE(calendar->selectedDate(), QDate(2030, 12, 31));
        QVERIFY(calendar->isSelectedDateInCurrentMonth());
        // The return value tells whether the page moved. Here it is false and the next button is
        // disabled to match.
        QVERIFY(!calendar->changePage(1));
        QVERIFY(!calendar->findChild<QToolButton *>(QStringLiteral("nextPageButton"))->isEnabled());
        // Days after the last one are on the grid's page but cannot be picked.
        QVERIFY(calendar->grid()->days().contains(QDate(2031, 1, 3)));
        // 3 January 2031 shares a row with 31 December 2030, so it has a cell to click, but the
        // count of picks must stay at one.
        pick(*calendar, QDate(2031, 1, 3));
        QCOMPARE(picked.size(), 1);
        // Neither swipes nor the wheel reach past it.
        QTest::mousePress(calendar->grid(), Qt::LeftButton, {}, QPoint(300, 100));
        // A drag of 200 pixels to the left, the direction that would bring the next month.
        QTest::mouseRelease(calendar->grid(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(calendar->monthYearText(), QStringLiteral("December 2030"));

        calendar->toggleFormat();
        QCOMPARE(calendar->format(), CalendarWidget::Format::week);
        // In the week format the last page is the week that holds 31 December, even though it runs
        // into January.
        QVERIFY(!calendar->changePage(1));
    }

    void firstPage_isJanuary2020() {
        auto calendar = shown(QDate(2020, 1, 2), SpaceTier::spacious);
        QVERIFY(calendar);
        // The limit holds in both formats: first for the week that contains 1 January 2020, then
        // for the month.
        QVERIFY(!calendar->changePage(-1));
        calendar->toggleFormat();
        QVERIFY(!calendar->changePage(-1));
        QCOMPARE(calendar->monthYearText(), QStringLiteral("January 2020"));
    }

    void week_pickingADayOfTheOtherMonth_drawsNoHighlight() {
        // The week of 2025-03-30 runs into April.
        auto calendar = shown(QDate(2025, 3, 31), SpaceTier::spacious);
        QVERIFY(calendar);
        QVERIFY(calendar->isSelectedDateInCurrentMonth());
        // The real opacity is animated and needs polling. The target opacity used below is where
        // the fade is heading, and it changes as soon as the pick is handled.
        QTRY_COMPARE(calendar->grid()->highlightOpacity(), 1.0);
        pick(*calendar, QDate(2025, 4, 2));
        QCOMPARE(calendar->selectedDate(), QDate(2025, 4, 2));
        // Picking 2 April keeps March as the focused month. The selected day is then visible but
        // outside the month, and so its highlight fades out.
        QCOMPARE(calendar->focusedDay().month(), 3);
        QVERIFY(!calendar->isSelectedDateInCurrentMonth());
        QCOMPARE(calendar->grid()->highlightTargetOpacity(), 0.0);
        pick(*calendar, QDate(2025, 3, 30));
        QCOMPARE(calendar->grid()->highlightTargetOpacity(), 1.0);
        // The highlight slides to its new cell, so its rectangle is polled until it arrives.
        QTRY_COMPARE(calendar->grid()->highlightRect(),
                     *calendar->grid()->cellRect(QDate(2025, 3, 30)));
    }

    void week_arrowsShowTheWeekMovedTo_withoutTheSelectionOverIt() {
        // Sunday 13 December: the week before lies in the same month.
        auto calendar = shown(QDate(2026, 12, 13), SpaceTier::spacious);
        QVERIFY(calendar);
        QVERIFY(calendar->grid()->isHighlighted());
        QVERIFY(calendar->changePage(-1));
        QCOMPARE(calendar->grid()->days().first(), QDate(2026, 12, 6));
        // Both weeks lie in December, so the rule about the other month cannot explain this. The
        // highlight goes because the selected day is no longer on the page.
        QVERIFY(!calendar->grid()->isHighlighted());
        QCOMPARE(calendar->grid()->highlightTargetOpacity(), 0.0);
        pick(*calendar, QDate(2026, 12, 6));
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 6));
        QVERIFY(calendar->grid()->isHighlighted());
        QVERIFY(calendar->changePage(1));
        QVERIFY(!calendar->grid()->isHighlighted());
    }

    // Left and right move by one day, up and down by seven. The start is a Sunday, the first
    // column, so left has to cross into the week before while right stays on the same page.
    void arrowKeys_moveTheSelection_andTheStripFollows_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("left into the week before") << int(Qt::Key_Left) << QDate(2026, 12, 12);
        QTest::newRow("right") << int(Qt::Key_Right) << QDate(2026, 12, 14);
        QTest::newRow("up a week") << int(Qt::Key_Up) << QDate(2026, 12, 6);
        QTest::newRow("down a week") << int(Qt::Key_Down) << QDate(2026, 12, 20);
    }
    void arrowKeys_moveTheSelection_andTheStripFollows() {
        QFETCH(int, key);
        QFETCH(QDate, expected);
        auto calendar = shown(QDate(2026, 12, 13), SpaceTier::spacious);
        QVERIFY(calendar);
        calendar->grid()->setFocus();
        QTest::keyClick(calendar->grid(), Qt::Key(key));
        QCOMPARE(calendar->selectedDate(), expected);
        QVERIFY(calendar->isDateVisible(expected));
        QVERIFY(calendar->grid()->isHighlighted());
    }

    void daysWithMemos_areMarked_andFollowChanges() {
        const auto memoOn = [](int day) {
            const DateTime at = DateTime::fromLocal(QDate(2026, 12, day), QTime(9, 0));
            return Memo(Memo::newId(), at, at, QStringLiteral("note"), at);
        };
        const Memo monday = memoOn(14);
        await(m_fixture->hive.addMemo(monday));
        await(m_fixture->hive.addMemo(memoOn(2)));  // another week
        auto calendar = shown(QDate(2026, 12, 13), SpaceTier::spacious);
        QVERIFY(calendar);
        // Only days on the shown page are marked. The week runs from the 13th to the 19th, so the
        // memo on the 2nd is absent until the month format brings its day into view.
        QCOMPARE(calendar->grid()->markedDays(), QSet<QDate>{QDate(2026, 12, 14)});
        await(m_fixture->hive.addMemo(memoOn(16)));
        await(m_fixture->hive.deleteMemo(monday.id));
        // The calendar is already open when these two changes are made, so the grid has to update
        // from the store without being rebuilt.
        QCOMPARE(calendar->grid()->markedDays(), QSet<QDate>{QDate(2026, 12, 16)});
        calendar->toggleFormat();
        QCOMPARE(calendar->grid()->markedDays(),
                 (QSet<QDate>{QDate(2026, 12, 2), QDate(2026, 12, 16)}));
    }

    void pageChange_fadesTheHighlightOutAndBackIn() {
        auto calendar = shown(QDate(2025, 3, 12), SpaceTier::spacious);
        QVERIFY(calendar);
        QVERIFY(calendar->changePage(1));
        QCOMPARE(calendar->grid()->highlightTargetOpacity(), 0.0);
        QVERIFY(!calendar->isDateVisible(QDate(2025, 3, 12)));
        // The next page runs from 16 to 22 March, so this checks its last cell.
        QVERIFY(calendar->isDateVisible(QDate(2025, 3, 22)));
        // Back to the selected week: the highlight returns after the page has moved.
        QVERIFY(calendar->changePage(-1));
        // Polled because the target goes back to 1 only once the page has finished moving, unlike
        // the fade-out, which starts at once.
        QTRY_COMPARE(calendar->grid()->highlightTargetOpacity(), 1.0);
        // A date picked elsewhere by the host is brought into view.
        calendar->setSelectedDate(QDate(2026, 7, 1));
        QVERIFY(calendar->isDateVisible(QDate(2026, 7, 1)));
        QCOMPARE(calendar->monthYearText(), QStringLiteral("July 2026"));
    }

    void themeButton_togglesTheThemeAndItsIcon() {
        auto calendar = shown(QDate(2025, 3, 7), SpaceTier::spacious, 800);
        QVERIFY(calendar);
        // The theme is shared by the whole process and is not part of the fixture. It starts from
        // light so that one click must give dark, and it is set back at the end for the tests that
        // follow.
        themeNotifier().setValue(ThemeMode::light);
        auto *button = calendar->findChild<QToolButton *>(QStringLiteral("themeButton"));
        const QString before = button->toolTip();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(isDarkMode());
        // The choice must also reach the settings, not only the running theme.
        QCOMPARE(m_fixture->settings.getThemeMode(), QStringLiteral("dark"));
        QVERIFY(button->toolTip() != before);
        themeNotifier().setValue(ThemeMode::light);
    }
};

QTEST_MAIN(CalendarWidgetTest)
#include "calendar_widget_test.moc"
