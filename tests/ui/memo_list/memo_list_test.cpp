/*
 * Runs the memo list as a user would meet it: one day's memos are stored, grouped by hour into
 * sections, built into swipeable cards, and then swiped, tapped, deleted or scrolled to. Most
 * tests go through showList(), which stores the memos, shows the list and returns once its cards
 * are built. Actions are then checked on two sides, in the widgets and in the fixture's hive,
 * since a deletion must change both or neither. Deletions finish asynchronously, so the signal
 * spies are created before the action that triggers them.
 */
#include "support/memo_view_fixture.h"

#include "support/fake_biometrics.h"
#include "support/file_size_limit.h"

#include "core/l10n/app_localizations.h"
#include "ui/memo_list/hour_sections.h"
#include "ui/memo_list/link_label.h"
#include "ui/memo_list/memo_card_content.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/memo_list/swipeable_memo_card.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The day the list is set to; memos of the recurring series on other days are stored but do not
// belong to it.
const QDate kDay(2026, 3, 14);
using HourCounts = QList<QPair<int, int>>;
using SectionCounts = QList<QList<int>>;

// Spaces the memos of an hour one minute apart, so {8, 3} gives 08:00, 08:01 and 08:02. A count
// above 60 would run into invalid times. The hours come out in the order given.
QList<Memo> memosInHours(const HourCounts &countsByHour) {
    QList<Memo> memos;
    for (const auto &[hour, count] : countsByHour) {
        for (int i = 0; i < count; ++i) {
            memos.append(MemoViewFixture::memoAt(kDay, QTime(hour, i)));
        }
    }
    return memos;
}

// Delivers one horizontal trackpad step straight to the widget. The pixel delta carries the
// distance and the phase tells the card where a gesture begins and ends; sendEvent() returns after
// the card has handled it.
void sendWheel(QWidget *target, int dx, Qt::ScrollPhase phase) {
    const QPointF pos(target->width() / 2.0, 10);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(dx, 0), QPoint(dx * 2, 0), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(target, &event);
}

// Where `anchor` lies on `label`, found by moving the pointer over it as a user would.
std::optional<QPoint> anchorPoint(LinkLabel *label, const QString &anchor) {
    QString hovered;
    // QLabel reports the link under the pointer through this signal, and an empty string once the
    // pointer leaves it, so hovered reflects the latest move.
    const QMetaObject::Connection hover = QObject::connect(
        label, &QLabel::linkHovered, label, [&hovered](const QString &link) { hovered = link; });
    std::optional<QPoint> found;
    // Steps of 3 pixels are finer than a line of text or a chip, and both loops stop at the first
    // hit. An anchor that is not there leaves the result empty, which callers must check.
    for (int y = 2; y < label->height() && !found; y += 3) {
        for (int x = 2; x < label->width() && !found; x += 3) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), label->mapToGlobal(QPointF(x, y)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(label, &move);
            if (hovered == anchor) {
                found = QPoint(x, y);
            }
        }
    }
    // The lambda holds a reference to the local hovered, so the connection must not outlive this
    // function.
    QObject::disconnect(hover);
    return found;
}

}  // namespace

class MemoListTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MemoViewFixture> m_fixture;

    // Returns null when the window is not exposed or the list does not finish in time. QVERIFY
    // returns without a value and cannot be used in a function with a result, so each caller
    // checks the pointer itself.
    std::unique_ptr<MemoListWidget> showList(const QList<Memo> &memos) {
        for (const Memo &memo : memos) {
            m_fixture->store(memo);
        }
        auto list = std::make_unique<MemoListWidget>(m_fixture->commands, m_fixture->security,
                                                     m_fixture->platform);
        list->resize(500, 700);
        // The day has to be set and loaded after the memos are stored, as the list reads them from
        // the hive.
        list->setDay(kDay);
        list->reload();
        list->show();
        if (!QTest::qWaitForWindowExposed(list.get())) {
            return {};
        }
        // Cards are built in portions while events run. Before the list is complete, cardFor() may
        // not find a memo further down.
        if (!QTest::qWaitFor([&] { return list->isComplete(); })) {
            return {};
        }
        return list;
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<MemoViewFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Hours are added to a section until its memo count exceeds four; the next hour then opens a
    // new section. An hour is never split between sections.
    void group_closesSectionWhenSumExceedsFour_data() {
        QTest::addColumn<HourCounts>("hours");
        QTest::addColumn<SectionCounts>("sections");  // memo counts per hour
        // 3 is not above four, so the second hour joins and brings the sum to 5, which closes the
        // section; the hour with 4 starts the next one.
        QTest::newRow("3,2,4") << HourCounts{{8, 3}, {9, 2}, {11, 4}} << SectionCounts{{3, 2}, {4}};
        QTest::newRow("single hour of 7") << HourCounts{{14, 7}} << SectionCounts{{7}};
        // The sum reaches exactly four and does not exceed it, so the section stays open for the
        // last hour.
        QTest::newRow("four single hours stay together")
            << HourCounts{{1, 1}, {2, 1}, {3, 1}, {4, 1}} << SectionCounts{{1, 1, 1, 1}};
        // The first hour alone exceeds four, so even a single further memo goes into a new
        // section.
        QTest::newRow("5 then 1") << HourCounts{{6, 5}, {7, 1}} << SectionCounts{{5}, {1}};
    }
    void group_closesSectionWhenSumExceedsFour() {
        QFETCH(HourCounts, hours);
        QFETCH(SectionCounts, sections);
        SectionCounts actual;
        // A section is a list of hours, each with its memos; reducing it to counts makes the
        // result comparable with the table.
        for (const HourSections::Section &section : HourSections::group(memosInHours(hours))) {
            QList<int> counts;
            for (const HourSections::Hour &hour : section) {
                counts.append(int(hour.memos.size()));
            }
            actual.append(counts);
        }
        QCOMPARE(actual, sections);
    }

    // One minute apart but in different clock hours, the memos get two headers, yet with two memos
    // in sum they share one section.
    void list_showsHourHeadersOfTimestamps() {
        const QList<Memo> memos{MemoViewFixture::memoAt(kDay, QTime(9, 59)),
                                MemoViewFixture::memoAt(kDay, QTime(10, 0))};
        auto list = showList(memos);
        QVERIFY(list);
        QStringList headers;
        for (QLabel *label : list->findChildren<QLabel *>(QStringLiteral("hourHeader"))) {
            headers.append(label->text());
        }
        // Sorted so that the check does not hang on the order in which findChildren() walks the
        // widgets.
        headers.sort();
        QCOMPARE(headers, (QStringList{QStringLiteral("09:00"), QStringLiteral("10:00")}));
        QCOMPARE(list->sectionCount(), 1);
    }

    void list_emptyDay_showsNoMemosText() {
        auto list = showList({});
        QVERIFY(list);
        auto *empty = list->findChild<QLabel *>(QStringLiteral("emptyDayText"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), AppLocalizations::current().memoListEmptyDay());
    }

    // The rows pin both limits from either side: a release at -35 opens and at -30 closes, while
    // +41 quotes and +40 does not. An open card rests at -60, and after a quote it returns to 0.
    void swipe_releaseAtOffset_quotesClosesOrOpens_data() {
        QTest::addColumn<bool>("trackpad");
        QTest::addColumn<int>("dx");
        QTest::addColumn<double>("restingOffset");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("open");
        // Mouse and trackpad reach the card through different events but must obey the same
        // limits.
        for (bool trackpad : {false, true}) {
            const char *how = trackpad ? "trackpad" : "mouse";
            QTest::addRow("%s -35 opens", how) << trackpad << -35 << -60.0 << false << true;
            QTest::addRow("%s -30 closes", how) << trackpad << -30 << 0.0 << false << false;
            QTest::addRow("%s +40 does not quote", how) << trackpad << 40 << 0.0 << false << false;
            QTest::addRow("%s +41 quotes", how) << trackpad << 41 << 0.0 << true << false;
            // A pull far beyond the button must not leave the card further out than the resting
            // position.
            QTest::addRow("%s -200 clamps and opens", how)
                << trackpad << -200 << -60.0 << false << true;
        }
    }
    void swipe_releaseAtOffset_quotesClosesOrOpens() {
        QFETCH(bool, trackpad);
        QFETCH(int, dx);
        QFETCH(double, restingOffset);
        QFETCH(bool, quoted);
        QFETCH(bool, open);
        const Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0));
        auto list = showList({memo});
        QVERIFY(list);
        SwipeableMemoCard *card = list->cardFor(memo.id);
        QVERIFY(card);
        QSignalSpy quotes(list.get(), &MemoListWidget::quoteRequested);
        if (trackpad) {
            sendWheel(card, 0, Qt::ScrollBegin);
            for (int i = 0; i < 5; ++i) {
                // Splits the distance into five steps and puts the remainder on the first, so 41
                // becomes 9, 8, 8, 8, 8. Integer division truncates toward zero, so negative
                // distances add up as well: -35 is five times -7.
                sendWheel(card, dx / 5 + (i == 0 ? dx % 5 : 0), Qt::ScrollUpdate);
            }
            // The release is what decides between quoting, opening and closing; the updates before
            // it just move the card.
            sendWheel(card, 0, Qt::ScrollEnd);
        } else {
            dragHorizontally(card, QPoint(card->width() / 2, 10), dx);
        }
        // Read without waiting, so the offset must have its final value as soon as the gesture
        // ends.
        QCOMPARE(card->offset(), restingOffset);
        QCOMPARE(quotes.size(), quoted ? 1 : 0);
        QCOMPARE(list->openSwipeId().has_value(), open);
    }

    // At most one card is open in the list, and opening another must bring the first back to 0 and
    // hand over the open id.
    void swipe_openingSecondCard_closesFirst() {
        const Memo first = MemoViewFixture::memoAt(kDay, QTime(9, 0));
        const Memo second = MemoViewFixture::memoAt(kDay, QTime(9, 5));
        auto list = showList({first, second});
        QVERIFY(list);
        SwipeableMemoCard *a = list->cardFor(first.id);
        SwipeableMemoCard *b = list->cardFor(second.id);
        // 50 pixels is past the opening limit, so the card goes on to its resting offset of -60.
        dragHorizontally(a, QPoint(a->width() / 2, 10), -50);
        QCOMPARE(a->offset(), -60.0);
        dragHorizontally(b, QPoint(b->width() / 2, 10), -50);
        QCOMPARE(b->offset(), -60.0);
        QCOMPARE(a->offset(), 0.0);
        QCOMPARE(list->openSwipeId(), std::optional<QString>(second.id));
    }

    // An event memo offers no edit entry; the remaining entries keep their order, which the list
    // comparison checks too.
    void rightClick_offersEditOnlyForNonEventMemos_data() {
        QTest::addColumn<bool>("event");
        QTest::addColumn<QStringList>("entries");
        const AppLocalizations &t = AppLocalizations::current();
        QTest::newRow("plain memo")
            << false << QStringList{t.memoActionEdit(), t.memoActionQuote(), t.memoActionDelete()};
        QTest::newRow("event memo")
            << true << QStringList{t.memoActionQuote(), t.memoActionDelete()};
    }
    void rightClick_offersEditOnlyForNonEventMemos() {
        QFETCH(bool, event);
        QFETCH(QStringList, entries);
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QStringLiteral("Team sync\nRoom 4"));
        if (event) {
            memo.calendarEventId = QStringLiteral("evt-1");
            memo.eventEndTime = DateTime::fromLocal(kDay, QTime(10, 0));
        }
        auto list = showList({memo});
        QVERIFY(list);
        SwipeableMemoCard *card = list->cardFor(memo.id);
        const QPoint pos(card->width() / 2, 10);
        // Sent to the card directly, with the global position that a real right click would carry.
        QContextMenuEvent click(QContextMenuEvent::Mouse, pos, card->mapToGlobal(pos));
        QApplication::sendEvent(card, &click);
        // This line is reached while the menu is open, so the card must show it without blocking;
        // a menu run with exec() would hold up the test here.
        auto *menu = card->findChild<QMenu *>(QStringLiteral("memoCardMenu"));
        QVERIFY(menu);
        QStringList texts;
        for (QAction *action : menu->actions()) {
            texts.append(action->text());
        }
        QCOMPARE(texts, entries);
        // An open popup grabs mouse and keyboard input and would disturb what follows.
        menu->close();
    }

    // Several secured values can be shown at once: revealing one must not mask another, and a tap
    // outside the cards masks them together.
    void revealingASecondSecuredValue_keepsTheFirstShown() {
        auto biometrics = std::make_shared<FakeBiometrics>();
        // Replaced before the password is set up and before the first tap, so both meet the fake
        // and not a system prompt.
        m_fixture->platform.setBiometrics(biometrics);
        await(m_fixture->security.setupPassword(QStringLiteral("hunter22")), 60000);
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0),
                                            QStringLiteral("card {{SECURED:0}} pin {{SECURED:1}}"));
        // Encrypting needs the key from setupPassword(), hence the order. The position in this
        // list is the number in the marker: 0 is the card value, 1 the pin.
        memo.encryptedSegments = {m_fixture->security.encryptText(QStringLiteral("4111")),
                                  m_fixture->security.encryptText(QStringLiteral("0000"))};
        auto list = showList({memo});
        QVERIFY(list);
        MemoCardContent *content = list->cardFor(memo.id)->content();
        for (int index : {0, 1}) {
            // Both the label and the position of the chip are determined anew in each round,
            // because the first revealed value changes the text and can move the second chip.
            auto *label = content->findChild<LinkLabel *>(QStringLiteral("securedText"));
            QVERIFY(label);
            const std::optional<QPoint> chip =
                anchorPoint(label, QStringLiteral("secured:%1").arg(index));
            QVERIFY(chip);
            // The tap goes to the found point, since a chip is a link inside rich text and not a
            // widget of its own.
            QTest::mouseClick(label, Qt::LeftButton, {}, *chip);
            QTRY_VERIFY(content->isSegmentRevealed(index));
        }
        // Every pending tap has been handled by now.
        QTest::qWait(50);
        QVERIFY(content->isSegmentRevealed(0));
        QVERIFY(content->isSegmentRevealed(1));
        // A tap on the list around the cards masks them again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(5, list->viewport()->height() - 5));
        QTRY_VERIFY(!content->hasRevealed());
    }

    // Walks the whole path of the swipe button: the swipe uncovers it, the click deletes, and the
    // hive as well as the list must then agree.
    void deleteButton_writesTombstoneAndRemovesMemo() {
        const Memo keep = MemoViewFixture::memoAt(kDay, QTime(8, 0));
        const Memo gone = MemoViewFixture::memoAt(kDay, QTime(9, 0));
        auto list = showList({keep, gone});
        QVERIFY(list);
        SwipeableMemoCard *card = list->cardFor(gone.id);
        dragHorizontally(card, QPoint(card->width() / 2, 10), -50);
        QSignalSpy deleted(list.get(), &MemoListWidget::memoDeleted);
        auto *button = card->findChild<QToolButton *>(QStringLiteral("swipeDeleteButton"));
        QVERIFY(button);
        button->click();
        // The deletion completes after click() has returned, so the signal has to be awaited
        // before the hive is read.
        QVERIFY(deleted.wait(5000));
        // The memo is gone, but a tombstone with its id stays behind so that other devices learn
        // of the deletion.
        QVERIFY(m_fixture->hive.isTombstoned(gone.id));
        QVERIFY(!m_fixture->hive.getMemoById(gone.id));
        QVERIFY(m_fixture->hive.getMemoById(keep.id));
        QVERIFY(!list->cardFor(gone.id));
        QVERIFY(list->cardFor(keep.id));
        // The deleted card was the open one, so its id must not linger as the open swipe.
        QVERIFY(!list->openSwipeId());
    }

    void deletingAQuotedMemo_turnsTheReplyIntoDeletedMemo() {
        const Memo quoted = MemoViewFixture::memoAt(kDay, QTime(8, 0), QStringLiteral("plan"));
        Memo reply = MemoViewFixture::memoAt(kDay, QTime(9, 0), QStringLiteral("agreed"));
        reply.quotedMemoId = quoted.id;
        reply.quotedMemoPreview = QStringLiteral("plan");
        auto list = showList({quoted, reply});
        QVERIFY(list);
        // Fetches the reply's card on each call, as the list may replace it when the quoted memo
        // disappears.
        const auto deletedLine = [&] {
            return list->cardFor(reply.id)->findChild<QLabel *>(QStringLiteral("deletedQuote"));
        };
        QVERIFY(!deletedLine());
        QSignalSpy deleted(list.get(), &MemoListWidget::memoDeleted);
        // Emits the card's own signal, which skips the swipe and the button and starts at the
        // list's handling of a deletion.
        Q_EMIT list->cardFor(quoted.id)->deleteRequested(quoted);
        QVERIFY(deleted.wait(5000));
        // The reply can be redrawn later than memoDeleted is emitted, so this polls.
        QTRY_VERIFY(deletedLine());
    }

    // A failed write must leave everything as it was: memo, day index and card stay, no tombstone
    // appears, and a notice takes the place of the deleted signal.
    void deleteThatFails_keepsTheMemoListed_andTellsTheUser() {
        const Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0));
        auto list = showList({memo});
        QVERIFY(list);
        QSignalSpy notices(list.get(), &MemoListWidget::noticeRequested);
        QSignalSpy deleted(list.get(), &MemoListWidget::memoDeleted);
        // Just above the memo box: the deletion frame is the write that fails.
        FileSizeLimit limit(QFileInfo(m_fixture->dir.filePath(QStringLiteral("memos.box"))).size() +
                            10);
        // The limit is measured after showList() has stored the memo. A box of 500 bytes could
        // grow to 510, too little for the deletion frame. If the limit could not be set, the
        // deletion would succeed and the test would prove nothing.
        QVERIFY(limit.active());
        Q_EMIT list->cardFor(memo.id)->deleteRequested(memo);
        QVERIFY(notices.wait(5000));
        // Lifted before the checks, so that a check that fails and leaves early does not keep
        // later writes under the limit.
        limit.lift();
        QCOMPARE(notices.at(0).at(0).toString(), AppLocalizations::current().memoDeleteFailed());
        QVERIFY(deleted.isEmpty());
        QVERIFY(m_fixture->hive.getMemoById(memo.id));
        // Peers would delete a memo that is still here.
        QVERIFY(!m_fixture->hive.isTombstoned(memo.id));
        // Asks by day as well as by id, because the list is filled by day and a memo missing there
        // would vanish at the next reload.
        QCOMPARE(m_fixture->hive.getMemosForDate(kDay).size(), 1);
        QVERIFY(list->cardFor(memo.id));
    }

    // Deleting an event memo leaves two tombstones: one for the memo id, and one for the calendar
    // event id, so that the calendar does not bring the event back.
    void deleteEventMemo_writesCalendarTombstone() {
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0));
        memo.calendarEventId = QStringLiteral("evt-7");
        auto list = showList({memo});
        QVERIFY(list);
        QSignalSpy deleted(list.get(), &MemoListWidget::memoDeleted);
        Q_EMIT list->cardFor(memo.id)->deleteRequested(memo);
        QVERIFY(deleted.wait(5000));
        QVERIFY(m_fixture->hive.getCalendarTombstones().contains(QStringLiteral("evt-7")));
        QVERIFY(m_fixture->hive.isTombstoned(memo.id));
    }

    // The series has memos on the 3rd, the 14th and the 20th, and the one on the 14th is deleted.
    // Cancelling keeps the three, "this only" removes the 14th, and "this and future" removes the
    // 14th and the 20th.
    void recurringDelete_followsTheChoice_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ownEvent");    // an imported instance rather than a local series
        QTest::addColumn<QList<int>>("left");  // days of the month still stored
        QTest::addColumn<bool>("calendarTombstone");
        QTest::newRow("cancel") << "cancel" << false << QList<int>{3, kDay.day(), 20} << false;
        // The memos share one calendar event id, and two of them stay, so no calendar tombstone
        // may be written for it.
        QTest::newRow("this only, series made here")
            << "thisOnly" << false << QList<int>{3, 20} << false;
        // Each imported instance has an id of its own, so a tombstone for the 14th does not touch
        // the others.
        QTest::newRow("this only, imported instance")
            << "thisOnly" << true << QList<int>{3, 20} << true;
        QTest::newRow("this and future") << "thisAndFuture" << false << QList<int>{3} << false;
    }
    void recurringDelete_followsTheChoice() {
        QFETCH(QString, button);
        QFETCH(bool, ownEvent);
        QFETCH(QList<int>, left);
        QFETCH(bool, calendarTombstone);
        QList<Memo> series;
        for (const int day : {3, kDay.day(), 20}) {
            Memo memo = MemoViewFixture::memoAt(QDate(kDay.year(), kDay.month(), day), QTime(9, 0));
            memo.recurrenceGroupId = QStringLiteral("group-1");
            memo.calendarEventId =
                ownEvent ? QStringLiteral("series_%1").arg(day) : QStringLiteral("series");
            series.append(memo);
            // The shown memo is left out here because showList() stores it.
            if (day != kDay.day()) {
                m_fixture->store(memo);
            }
        }
        const Memo &shown = series.at(1);
        auto list = showList({shown});
        QVERIFY(list);
        QSignalSpy deleted(list.get(), &MemoListWidget::memoDeleted);
        // The choice dialog is modal and holds up the emit below until it is answered. The click
        // is therefore queued beforehand and runs inside the dialog's event loop.
        QTimer::singleShot(0, this, [button] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            dialog->findChild<QPushButton *>(button)->click();
        });
        Q_EMIT list->cardFor(shown.id)->deleteRequested(shown);
        // Cancelling emits no memoDeleted, so waiting for it would just run into the timeout.
        if (button != QLatin1String("cancel")) {
            QVERIFY(deleted.wait(5000));
        }
        QList<int> days;
        for (const Memo &memo : m_fixture->hive.getAllMemos()) {
            days.append(memo.date.date().day());
        }
        // The expected days are in ascending order, while the hive is not relied on for any order.
        std::sort(days.begin(), days.end());
        QCOMPARE(days, left);
        QCOMPARE(!m_fixture->hive.getCalendarTombstones().isEmpty(), calendarTombstone);
    }

    // Highlighting a memo whose card is not built yet must finish the list at once, since
    // scrolling needs the card's final position.
    void highlight_buildsEveryCardAndScrollsToIt() {
        QList<Memo> memos;
        for (int i = 0; i < 40; ++i) {
            // Two memos per hour, at minute 0 and 30: number 39, the last one, falls at 19:30 and
            // so at the far end of the list.
            memos.append(MemoViewFixture::memoAt(kDay, QTime(i / 2, i % 2 * 30),
                                                 QStringLiteral("memo %1").arg(i)));
            m_fixture->store(memos.last());
        }
        // Built by hand because showList() waits for completion, and this test needs a list that
        // is still being filled.
        MemoListWidget list(m_fixture->commands, m_fixture->security, m_fixture->platform);
        list.resize(500, 400);
        list.setDay(kDay);
        list.reload();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Guards the premise: with a complete list the next step would show nothing about building
        // cards.
        QVERIFY(!list.isComplete());
        list.setHighlightedMemoId(memos.last().id);
        QVERIFY(list.isComplete());
        SwipeableMemoCard *card = list.cardFor(memos.last().id);
        QVERIFY(card);
        // The cards exist right after the call, but the scrolling follows through the event loop
        // and has to be polled.
        QTRY_VERIFY(list.verticalScrollBar()->value() > 0);
        // The card's rectangle is mapped into viewport coordinates; it is enough that part of it
        // is visible.
        QTRY_VERIFY(list.viewport()->rect().intersects(
            QRect(card->mapTo(list.viewport(), QPoint(0, 0)), card->size())));
    }

    // Calendar events can be hidden without being deleted: the event has no card, and the plain
    // memo of the same day keeps its own.
    void hiddenEvents_areLeftOut() {
        Memo event = MemoViewFixture::memoAt(kDay, QTime(9, 0));
        event.calendarEventId = QStringLiteral("evt-2");
        const Memo plain = MemoViewFixture::memoAt(kDay, QTime(10, 0));
        auto list = showList({event, plain});
        QVERIFY(list);
        list->setShowCalendarEvents(false);
        // The cards were built before the switch was changed, so the day is loaded again for it to
        // show.
        list->reload();
        QVERIFY(!list->cardFor(event.id));
        QVERIFY(list->cardFor(plain.id));
    }
};

// The moc output has to follow the class, which is defined in this .cpp and not in a header.
QTEST_MAIN(MemoListTest)
#include "memo_list_test.moc"
