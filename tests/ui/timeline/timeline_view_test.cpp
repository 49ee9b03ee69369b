/*
 * Shows a day's timeline in a real window and checks its geometry, hover card, drawer, preview and
 * filters, along with the page indicator and the paging physics. Memos and events go into a
 * TimelineFixture before shownView() builds the view on the fixture's services. The tests then
 * read the items the canvas has laid out and send mouse events to their rectangles. One minute of
 * the day is one pixel of canvas height, so 09:00 lies at y 540, and the expected positions and
 * scroll values follow from that. Animated or delayed results are polled with the QTRY macros.
 */
#include "core/settings/app_settings.h"
#include "support/timeline_fixture.h"

#include "ui/home/sticky_page_physics.h"
#include "ui/memo_list/memo_card_content.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/memo_list/swipeable_memo_card.h"
#include "ui/timeline/hover_preview.h"
#include "ui/timeline/timeline_all_day_strip.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_drawer.h"
#include "ui/timeline/timeline_page_indicator.h"
#include "ui/timeline/timeline_preview_dialog.h"
#include "ui/timeline/timeline_view_widget.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using Item = TimelineCanvas::Item;

namespace {

// Returns copies in the canvas's own order, which the tests index into. The rectangles are in
// canvas coordinates, so scrolling the view does not make them out of date.
QList<Item> itemsOfKind(const TimelineCanvas &canvas, Item::Kind kind) {
    QList<Item> out;
    for (const Item &item : canvas.items()) {
        if (item.kind == kind) {
            out.append(item);
        }
    }
    return out;
}

// Null while no card is shown, so the tests poll it both for the card appearing and for its
// removal.
QFrame *hoverCard(QWidget &window) {
    return window.findChild<QFrame *>(QStringLiteral("hoverCard"));
}

}  // namespace

class TimelineViewTest : public QObject {
    Q_OBJECT

private:
    // Made anew for each test. A view is built on its commands, security and platform, so it must
    // be gone before the fixture; views are locals of the test functions, which end before
    // cleanup() runs.
    std::unique_ptr<TimelineFixture> m_fixture;

    // Gives null when the window does not get exposed in time, so callers check the result before
    // use. Waiting for exposure means that geometry is read, and mouse events are sent, after the
    // window has been laid out and shown. Memos are added before this call.
    std::unique_ptr<TimelineViewWidget> shownView(int width = 480, int height = 600) {
        auto view =
            std::make_unique<TimelineViewWidget>(TimelineFixture::kDay, true, m_fixture->commands,
                                                 m_fixture->security, m_fixture->platform);
        view->resize(width, height);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) {
            return nullptr;
        }
        return view;
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<TimelineFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The rows sit close to the limits where a block changes. Fifteen minutes would be 15 pixels
    // and is raised to the minimum of 20; the time range appears between 29 and 31 minutes, and
    // the location from 45.
    void blocks_followTheirLength_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("timeRange");
        QTest::addColumn<bool>("location");
        QTest::newRow("15 minutes: minimum height, compact") << 15 << 20 << true << false << false;
        QTest::newRow("29 minutes: not compact, no time range")
            << 29 << 29 << false << false << false;
        QTest::newRow("31 minutes: time range") << 31 << 31 << false << true << false;
        QTest::newRow("44 minutes: still no location") << 44 << 44 << false << true << false;
        QTest::newRow("45 minutes: location") << 45 << 45 << false << true << true;
    }
    void blocks_followTheirLength() {
        QFETCH(int, minutes);
        // The end is computed in seconds, so 45 minutes become 2700 and the event ends at 09:45.
        // The title has a second line, and the location is set in every row, so a missing one is
        // due to the block's length.
        Memo event = TimelineFixture::event(QTime(9, 0), QTime(9, 0).addSecs(minutes * 60),
                                            QStringLiteral("Standup\nnotes"));
        event.eventLocation = QStringLiteral("Room 4");
        m_fixture->add(event);
        auto view = shownView();
        QVERIFY(view);
        const QList<Item> blocks = itemsOfKind(*view->canvas(), Item::Kind::block);
        QCOMPARE(blocks.size(), 1);
        // 9 × 60 = 540, whatever the length of the event.
        QCOMPARE(blocks[0].rect.top(), 540);
        // QTEST compares with the named column of the current row, which saves fetching each one.
        QTEST(blocks[0].rect.height(), "height");
        QTEST(blocks[0].compact, "compact");
        QTEST(!blocks[0].timeText.isEmpty(), "timeRange");
        QTEST(!blocks[0].detail.isEmpty(), "location");
        QCOMPARE(blocks[0].rect.left(), TimelineCanvas::kContentLeft);
        // Of the canvas width, 66 pixels lie outside the block area and 2 more are left free
        // beside the block. The width is read from the canvas because a scroll bar can make it
        // narrower than the view.
        QCOMPARE(blocks[0].rect.width(), view->canvas()->width() - 66 - 2);
    }

    void blocks_pastMidnightAndOverlapping_useMinimumHeightAndColumns() {
        // Ends at 00:30, earlier on the clock than it starts. It is added first but expected last
        // below, as the blocks come in order of their start.
        m_fixture->add(TimelineFixture::event(QTime(23, 30), QTime(0, 30), QStringLiteral("late")));
        m_fixture->add(TimelineFixture::event(QTime(9, 0), QTime(11, 0), QStringLiteral("a")));
        m_fixture->add(TimelineFixture::event(QTime(9, 30), QTime(10, 0), QStringLiteral("b")));
        auto view = shownView();
        QVERIFY(view);
        const QList<Item> blocks = itemsOfKind(*view->canvas(), Item::Kind::block);
        QCOMPARE(blocks.size(), 3);
        const int usable = view->canvas()->width() - 66;
        // The events "a" and "b" overlap from 09:30 to 10:00 and share the width in two columns.
        // With a usable width of 414, "a" is 205 wide from x 54 and "b" starts at 207 + 54 = 261.
        // Two hours make "a" 120 high.
        QCOMPARE(blocks[0].rect, QRect(54, 540, usable / 2 - 2, 120));
        QCOMPARE(blocks[1].rect.left(), usable / 2 + 54);
        // 23:30 is minute 1410. An end past midnight gives the minimum height of 20, and with no
        // overlap the block takes the full width.
        QCOMPARE(blocks[2].rect, QRect(54, 1410, usable - 2, 20));
    }

    // Rows on both sides of the limit: with 215 pixels free to the right the card goes above its
    // target, with 216 beside it.
    void hoverCard_sideFollowsTheRoomRightOfTheTarget_data() {
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("right");
        QTest::newRow("200 pixels: above") << 200 << false;
        QTest::newRow("215 pixels: above") << 215 << false;
        QTest::newRow("216 pixels: right") << 216 << true;
        QTest::newRow("300 pixels: right") << 300 << true;
    }
    void hoverCard_sideFollowsTheRoomRightOfTheTarget() {
        QFETCH(int, room);
        QFETCH(bool, right);
        m_fixture->add(
            TimelineFixture::memo(QTime(9, 0), QStringLiteral("pin {{SECURED:0}}\nsecond")));
        auto view = shownView();
        QVERIFY(view);
        // Brings the marker at y 540 to about 60 pixels below the top of the visible part, so that
        // it can be pointed at.
        view->scrollArea()->verticalScrollBar()->setValue(480);
        TimelineCanvas *canvas = view->canvas();
        // value(0) yields a default item when there is no marker, so the next check fails in an
        // orderly way instead of indexing an empty list.
        const QRect marker = itemsOfKind(*canvas, Item::Kind::marker).value(0).rect;
        QVERIFY(!marker.isEmpty());
        const QPoint topLeft = canvas->mapTo(view.get(), marker.topLeft());
        // Sets the view's width so that exactly `room` pixels remain to the right of the marker:
        // its x in the view, plus its width, plus the room. A marker at x 60 that is 20 wide gives
        // 280 for a room of 200.
        view->resize(topLeft.x() + marker.width() + room, view->height());
        // The sum above holds only if the marker keeps its place and size when the view is
        // resized.
        QCOMPARE(itemsOfKind(*canvas, Item::Kind::marker).value(0).rect, marker);
        QTest::mouseMove(canvas, marker.center());
        QTRY_VERIFY(hoverCard(*view));
        QFrame *card = hoverCard(*view);
        const QRect target(canvas->mapTo(view.get(), marker.topLeft()), marker.size());
        if (right) {
            QCOMPARE(card->x(), target.x() + target.width() + HoverPreview::kRightGap);
            // Halving both centres allows for rounding when the heights are odd and even: 50 and
            // 51 both become 25.
            QCOMPARE(card->geometry().center().y() / 2, target.center().y() / 2);
        } else {
            QCOMPARE(card->y() + card->height(), target.y() - HoverPreview::kAboveGap);
        }
        QVERIFY(card->width() <= 200);
        // The title masks the secured marker.
        const QLabel *title = card->findChild<QLabel *>(QStringLiteral("previewTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("pin ***"));

        // The card follows its target while the canvas scrolls.
        const int cardY = card->y();
        // Scrolling from 480 to 490 moves the content up by 10 pixels, and the card must move with
        // it. There is no polling here, so the card has to follow within the scroll itself.
        view->scrollArea()->verticalScrollBar()->setValue(490);
        QCOMPARE(card->y(), cardY - 10);
        // Leaving the target removes it.
        QTest::mouseMove(canvas, QPoint(canvas->width() - 5, 1000));
        QTRY_VERIFY(!hoverCard(*view));
    }

    void cluster_tapOpensTheDrawerWithItsMemos_scrimClosesIt() {
        Memo withImage = TimelineFixture::memo(QTime(10, 0), QStringLiteral("first"));
        withImage.imagePaths = {QStringLiteral("images/a.jpg")};
        m_fixture->add(withImage);
        m_fixture->add(
            TimelineFixture::memo(QTime(10, 10), QStringLiteral("second {{SECURED:0}}")));
        // The memos at 10:00 and 10:10, ten minutes apart, form one cluster. This one comes eleven
        // minutes after the second and stays a marker of its own.
        m_fixture->add(TimelineFixture::memo(QTime(10, 21), QStringLiteral("alone")));
        auto view = shownView();
        QVERIFY(view);
        const QList<Item> clusters = itemsOfKind(*view->canvas(), Item::Kind::cluster);
        QCOMPARE(clusters.size(), 1);
        QCOMPARE(clusters[0].detail, QStringLiteral("· 2 memos"));
        QCOMPARE(itemsOfKind(*view->canvas(), Item::Kind::marker).size(), 1);

        view->scrollArea()->verticalScrollBar()->setValue(540);
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, clusters[0].rect.center());
        TimelineDrawer *drawer = view->drawer();
        QVERIFY(drawer->isVisible());
        // The drawer slides in, and its value reaches 1.0 when it is fully open. The panel's
        // geometry is final only then.
        QTRY_COMPARE(drawer->value(), 1.0);
        QCOMPARE(drawer->memos().size(), 2);
        // The panel takes the right three quarters of the view: for a width of 480 it is 360 wide
        // and starts at x 120. Multiplying before dividing keeps the integer result exact to the
        // pixel.
        QCOMPARE(drawer->panel()->geometry(), QRect(view->width() - view->width() * 3 / 4, 0,
                                                    view->width() * 3 / 4, view->height()));
        // One full card per memo: its text, its attachments, secured text masked; cards
        // in the drawer do not swipe.
        MemoListWidget *list = drawer->list();
        QTRY_VERIFY(list->isComplete());
        QCOMPARE(list->cards().size(), 2);
        SwipeableMemoCard *first = list->cardFor(withImage.id);
        QVERIFY(first);
        QVERIFY(first->content()->findChild<QWidget *>(QStringLiteral("memoText")));
        QVERIFY(first->content()->findChild<QWidget *>(QStringLiteral("imageGrid")));
        // The second memo was added without keeping a copy, so its id is taken from the drawer,
        // which lists the memos by time.
        SwipeableMemoCard *second = list->cardFor(drawer->memos()[1].id);
        QVERIFY(second);
        QVERIFY(second->content()->findChild<QWidget *>(QStringLiteral("securedText")));
        QVERIFY(!second->content()->findChild<QWidget *>(QStringLiteral("imageGrid")));
        // Drags the card 50 pixels to the left with a full press, move and release. The offset
        // must stay at zero, as no swipe may start here.
        const QPoint grab = second->rect().center();
        QTest::mousePress(second, Qt::LeftButton, {}, grab);
        QTest::mouseMove(second, grab - QPoint(50, 0));
        QTest::mouseRelease(second, Qt::LeftButton, {}, grab - QPoint(50, 0));
        QCOMPARE(second->offset(), 0.0);

        // This point lies left of the panel, which starts at x 120, so the click lands on the
        // scrim.
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(10, 10));
        // The drawer is hidden at the end of its closing movement, and by then it must have let go
        // of its memos.
        QTRY_VERIFY(!drawer->isVisible());
        QVERIFY(drawer->memos().isEmpty());
    }

    void singleMarker_tapOpensThePreviewWithMaskedTitle() {
        // The first line becomes the title, with its secured part masked. The excerpt is expected
        // to hold the next two lines, and the fourth is dropped.
        Memo memo = TimelineFixture::memo(
            QTime(14, 0), QStringLiteral("{{SECURED:0}} code\nline two\nline three\nline four"));
        memo.imagePaths = {QStringLiteral("images/a.jpg")};
        m_fixture->add(memo);
        auto view = shownView();
        QVERIFY(view);
        // 14:00 lies at y 840, so this puts the marker about 40 pixels below the top.
        view->scrollArea()->verticalScrollBar()->setValue(800);
        const Item marker = itemsOfKind(*view->canvas(), Item::Kind::marker).value(0);
        QCOMPARE(marker.title, QStringLiteral("*** code"));
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, marker.rect.center());
        // The dialog may open after the click has been handled, so the test waits for it before
        // using the pointer.
        QTRY_VERIFY(view->previewDialog());
        TimelinePreviewDialog *dialog = view->previewDialog();
        QVERIFY(dialog->width() <= TimelinePreviewDialog::kMaxWidth);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("previewTitle"))->text(),
                 QStringLiteral("*** code"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("previewExcerpt"))->text(),
                 QStringLiteral("line two\nline three"));
        dialog->close();
    }

    void eventsBox_hidesEventBlocksAndTheAllDayStrip_keepsMemoMarkers() {
        m_fixture->add(
            TimelineFixture::event(QTime(9, 0), QTime(10, 0), QStringLiteral("meeting")));
        // An event from midnight to midnight counts as lasting all day: it becomes a chip in the
        // strip and not a block, which is why one block and one chip are expected below.
        m_fixture->add(TimelineFixture::event(QTime(0, 0), QTime(0, 0), QStringLiteral("holiday")));
        m_fixture->add(TimelineFixture::memo(QTime(12, 0), QStringLiteral("lunch")));
        auto view = shownView();
        QVERIFY(view);
        TimelinePageIndicator indicator(m_fixture->settings, 1);
        indicator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&indicator));
        // Nothing else joins the two widgets in this test. A click changes the stored setting
        // through the indicator, and the view learns of it through this signal.
        QObject::connect(&indicator, &TimelinePageIndicator::showCalendarEventsChanged, view.get(),
                         &TimelineViewWidget::setShowCalendarEvents);
        QVERIFY(indicator.eventsBox()->isChecked());
        QCOMPARE(itemsOfKind(*view->canvas(), Item::Kind::block).size(), 1);
        QVERIFY(view->allDayStrip()->isVisible());
        QCOMPARE(view->allDayStrip()->chipRects().size(), 1);

        QTest::mouseClick(indicator.eventsBox(), Qt::LeftButton);
        QVERIFY(!m_fixture->settings.getShowCalendarEvents());
        QVERIFY(itemsOfKind(*view->canvas(), Item::Kind::block).isEmpty());
        QVERIFY(!view->allDayStrip()->isVisible());
        // The filter applies to calendar events; the memo at 12:00 keeps its marker.
        QCOMPARE(itemsOfKind(*view->canvas(), Item::Kind::marker).size(), 1);

        // The label toggles the box too.
        QTest::mouseClick(indicator.eventsLabel(), Qt::LeftButton);
        QVERIFY(m_fixture->settings.getShowCalendarEvents());
        // The block must come back without the view being rebuilt by the test, so hiding it has
        // not lost the event.
        QCOMPARE(itemsOfKind(*view->canvas(), Item::Kind::block).size(), 1);
    }

    void pageIndicator_tabsSelectTheirPage() {
        TimelinePageIndicator indicator(m_fixture->settings, 0);
        QList<int> selected;
        QObject::connect(&indicator, &TimelinePageIndicator::pageSelected,
                         [&](int p) { selected << p; });
        QTest::mouseClick(indicator.tab(1), Qt::LeftButton);
        QTest::mouseClick(indicator.tab(0), Qt::LeftButton);
        // The list records the signals in order, so a missing, repeated or swapped one would fail.
        QCOMPARE(selected, (QList<int>{1, 0}));
        QVERIFY(indicator.tab(0)->isChecked());
    }

    void stickyPagePhysics_dragsAtSixtyPercent_andSnapsToTheNearestPage() {
        QWidget surface;
        surface.resize(400, 300);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        // Two pages of 400 pixels, so the offset runs from 0 for the first page to 400 for the
        // second. The surface is declared earlier and outlives the physics attached to it.
        StickyPagePhysics physics(2);
        physics.setPageWidth(400);
        physics.attach(&surface);
        QList<int> pages;
        QObject::connect(&physics, &StickyPagePhysics::pageChanged, [&](int p) { pages << p; });

        // A short mouse drag to the left moves 60 % of the way and snaps back.
        QTest::mousePress(&surface, Qt::LeftButton, {}, QPoint(300, 100));
        QTest::mouseMove(&surface, QPoint(200, 100));
        // 100 pixels of drag × 0.6 = 60. That is short of half a page, 200, so the release goes
        // back to 0 and reports no page change.
        QCOMPARE(physics.offset(), 60.0);
        QTest::mouseRelease(&surface, Qt::LeftButton, {}, QPoint(200, 100));
        QTRY_COMPARE(physics.offset(), 0.0);
        QVERIFY(pages.isEmpty());

        // Past half a page (after scaling), it settles on the next one.
        physics.dragBy(-350);
        QCOMPARE(physics.offset(), 210.0);
        physics.release();
        QTRY_COMPARE(physics.offset(), 400.0);
        QCOMPARE(pages, QList<int>{1});
        // No page beyond the last.
        physics.dragBy(-400);
        QCOMPARE(physics.offset(), 400.0);
    }

    void dayChange_scrollsToMorningForAnotherDay() {
        auto view = shownView(480, 400);
        QVERIFY(view);
        view->setDay(TimelineFixture::kDay.addDays(1));
        // With one pixel per minute, the minute constant is also the scroll position. The scroll
        // range must reach that far, as the bar would clamp a larger value. Polled because the
        // scroll may follow after setDay() returns.
        QTRY_COMPARE(view->scrollArea()->verticalScrollBar()->value(),
                     TimelineViewWidget::kMorningMinute);
    }
};

QTEST_MAIN(TimelineViewTest)
#include "timeline_view_test.moc"
