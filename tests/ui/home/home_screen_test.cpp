#include "support/memo_view_fixture.h"

#include "core/platform/clock.h"
#include "core/sync/sync_completion_counter.h"
#include "core/sync/sync_service.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "ui/composer/memo_composer.h"
#include "ui/home/home_screen.h"
#include "ui/home/horizontal_pager.h"
#include "ui/home/side_panel_widget.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/memo_list/swipeable_memo_card.h"
#include "ui/timeline/timeline_page_indicator.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Stands in for the composer and keeps what the home screen hands over. Like the real
// one, it is its own widget, so the home screen owns it.
class RecordingComposer : public QWidget, public MemoComposer {
public:
    QWidget *composerWidget() override { return this; }
    void setCallbacks(Callbacks value) override { callbacks = std::move(value); }
    void setSelectedDay(const QDate &value) override { day = value; }
    void setQuotedMemo(const std::optional<QuotedMemoInfo> &value) override { quoted = value; }
    void setEditingMemo(const std::optional<Memo> &value) override { editing = value; }
    void setMenuEnabled(bool value) override { menuEnabled = value; }

    // The tests call these themselves to play the composer's part, for example onEditCancelled and
    // onMemoAdded.
    Callbacks callbacks;
    QDate day;
    std::optional<QuotedMemoInfo> quoted;
    std::optional<Memo> editing;
    // Starts true, so the false expected in a low window can only come from a call made by the
    // screen.
    bool menuEnabled = true;
};

// Time stands still until a test writes `at`. The tests keep a shared pointer to the clock they
// install, so one of them can move time on under a screen that is already showing.
class FixedClock : public Clock {
public:
    DateTime now() const override { return at; }
    DateTime at;
};

// The day every test stands on, whatever the real date.
const QDate kToday(2026, 5, 20);

// Trackpad scrolling as the window system delivers it: spontaneous, so that what the
// widget under the pointer leaves passes on to its parents.
void sendWheel(QWidget *target, const QPoint &pos, const QPoint &delta, Qt::ScrollPhase phase) {
    // The first delta is in pixels, the second is the angle delta, here simply twice as large: a
    // step of -20 px carries an angle of -40.
    QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), delta, delta * 2,
                      Qt::NoButton, Qt::NoModifier, phase, false);
    // A helper of Qt Test that can mark any event, not just key events. The mark has to be there
    // before notify(), because it is looked at during delivery.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// The pointer at `global` while `target` may have moved under it.
void sendMouseAt(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                 Qt::MouseButtons buttons) {
    // The local position is worked out afresh for each event. If the target slid 60 px to the left
    // since the last one, the same screen point now lies 60 px further right inside it.
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A gesture that moves by `move` in five steps, by mouse drag or trackpad scrolling;
// `during` runs before the button is released or the fingers lift.
void gesture(QWidget *target, const QPoint &from, const QPoint &move, bool trackpad,
             const std::function<void()> &during) {
    const int steps = 5;
    if (trackpad) {
        sendWheel(target, from, {}, Qt::ScrollBegin);
        for (int i = 0; i < steps; ++i) {
            // Dividing a QPoint rounds, so the first step also carries what five rounded steps
            // would miss. A move of 53 px gives steps of 11, which make 55; the first step becomes
            // 9 and the sum is 53 again.
            sendWheel(target, from,
                      move / steps + (i == 0 ? move - move / steps * steps : QPoint()),
                      Qt::ScrollUpdate);
        }
        // Runs before ScrollEnd, while the pager still stands where the fingers put it; after the
        // end it may slide to a page.
        during();
        sendWheel(target, from, {}, Qt::ScrollEnd);
        return;
    }
    // Fixed in screen coordinates before the press, so a target that moves during the drag does
    // not shift the path of the pointer.
    const QPoint start = target->mapToGlobal(from);
    sendMouseAt(target, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        // Each point is reckoned from the start, not from the previous point, so rounding cannot
        // add up and the last step lands exactly on start + move. The moving button is NoButton,
        // while the held set still has the left one.
        sendMouseAt(target, QEvent::MouseMove, start + move * i / steps, Qt::NoButton,
                    Qt::LeftButton);
    }
    during();
    // The reverse of a move: the released button is named, but it is no longer in the held set.
    sendMouseAt(target, QEvent::MouseButtonRelease, start + move, Qt::LeftButton, Qt::NoButton);
}

// No test here creates this picture. The layout tests need the panel to have content, not to show
// an image.
SidePanelContent imageContent() {
    SidePanelContent content;
    content.type = SidePanelType::image;
    content.imagePaths = {QStringLiteral("/tmp/a.png")};
    return content;
}

// Shows `screen` 600 pixels wide with page tabs wired both ways, as the app does.
TimelinePageIndicator *showWithPageTabs(AppSettings &settings, HomeScreen &screen) {
    // Starting on the screen's own page puts both sides in step before either signal is connected.
    auto *indicator = new TimelinePageIndicator(settings, screen.currentPage());
    QObject::connect(indicator, &TimelinePageIndicator::pageSelected, &screen,
                     &HomeScreen::setCurrentPage);
    // Together the two connections form a ring: a tab click changes the screen's page, and the
    // screen tells the indicator. The pager tests count one currentPageChanged for each page
    // change, so the ring has to stop after one round.
    QObject::connect(&screen, &HomeScreen::currentPageChanged, indicator,
                     &TimelinePageIndicator::setPage);
    screen.setPageIndicatorWidget(indicator);
    // At this width the day column fills the window, so one page is 600 px wide and page 1 lies at
    // pager offset 600.
    screen.resize(600, 800);
    screen.show();
    return indicator;
}

}  // namespace

class HomeScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MemoViewFixture> m_fixture;
    std::unique_ptr<TailscaleService> m_tailnet;
    std::unique_ptr<TailscaleAuthService> m_registry;
    std::unique_ptr<SyncService> m_sync;

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<MemoViewFixture>();
        m_tailnet = std::make_unique<TailscaleService>(m_fixture->peers, m_fixture->hive.paths());
        m_registry = std::make_unique<TailscaleAuthService>(*m_tailnet, m_fixture->settings,
                                                            m_fixture->peers);
        m_sync = std::make_unique<SyncService>(m_fixture->hive, m_fixture->peers,
                                               m_fixture->commands.localChanges(), *m_tailnet,
                                               *m_registry, m_fixture->security);
        auto clock = std::make_shared<FixedClock>();
        // Later than the 09:00 and 07:00 which the stored memos of these tests carry. The midnight
        // test puts its own clock in place of this one.
        clock->at = DateTime::fromLocal(kToday, QTime(10, 0));
        m_fixture->platform.setClock(clock);
    }
    // Takes the services down in the reverse of their building order. The sync service was given
    // the other two, the auth service was given the tailnet service, and all three were given
    // parts of the fixture, which therefore goes last.
    void cleanup() {
        m_sync.reset();
        m_registry.reset();
        m_tailnet.reset();
        m_fixture.reset();
    }

    // Alone, the column is at most 600 wide and centred: (800 - 600) / 2 gives x = 100. Beside the
    // panel it starts at 0 and gets 480 of 1200, two fifths; the same share of 2000 would be 800,
    // which the cap cuts to 600.
    void layout_widthDecidesColumnAndSidePanel_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("column");
        QTest::addColumn<bool>("panelShown");
        QTest::newRow("600 fills") << 600 << QRect(0, 0, 600, 800) << false;
        QTest::newRow("800 centred, no panel") << 800 << QRect(100, 0, 600, 800) << false;
        QTest::newRow("1200 column 480 beside panel") << 1200 << QRect(0, 0, 480, 800) << true;
        QTest::newRow("2000 column capped at 600") << 2000 << QRect(0, 0, 600, 800) << true;
    }
    void layout_widthDecidesColumnAndSidePanel() {
        QFETCH(int, width);
        QFETCH(QRect, column);
        QFETCH(bool, panelShown);
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.resize(width, 800);
        screen.show();
        // Called in the narrow rows too, so a hidden panel there is due to the width and not to a
        // lack of content.
        screen.showInSidePanel(imageContent());
        QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("dayColumn"))->geometry(), column);
        auto *panel = screen.findChild<SidePanelWidget *>();
        QVERIFY(panel);
        QCOMPARE(panel->isVisible(), panelShown);
        if (panelShown) {
            // The panel gets what the column leaves, without a gap: 1200 - 480 = 720 px, or 2000 -
            // 600 = 1400 px.
            QCOMPARE(panel->geometry(), QRect(column.width(), 0, width - column.width(), 800));
        }
    }

    void layout_narrowingKeepsPanelContentForLater() {
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.resize(1200, 800);
        screen.show();
        screen.showInSidePanel(imageContent());
        screen.resize(800, 800);
        QVERIFY(!screen.findChild<SidePanelWidget *>()->isVisible());
        // The width only hides the panel and the content stays set. That is what lets the next
        // widening show it again without a second showInSidePanel().
        QVERIFY(screen.sidePanelContent());
        screen.resize(1200, 800);
        QVERIFY(screen.findChild<SidePanelWidget *>()->isVisible());
        // Closing does drop the content. The window is still 1200 wide, but the column now stands
        // alone and is centred again at (1200 - 600) / 2 = 300.
        screen.closeSidePanel();
        QVERIFY(!screen.sidePanelContent());
        QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("dayColumn"))->geometry(),
                 QRect(300, 0, 600, 800));
    }

    void height_belowThreeHundred_hidesCalendarAndComposerMenu() {
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.resize(500, 299);
        screen.show();
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("calendarSlot"))->isVisible());
        QVERIFY(!composer->menuEnabled);
        // One pixel more reaches the limit, so 300 itself counts as high enough. Resizing the same
        // screen also shows that both parts come back and are not merely left out when the screen
        // is built.
        screen.resize(500, 300);
        QVERIFY(screen.findChild<QWidget *>(QStringLiteral("calendarSlot"))->isVisible());
        QVERIFY(composer->menuEnabled);
    }

    void swipeToQuote_handsMaskedPreviewToComposer_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("preview");
        // The marker is replaced with ***, and the words on both sides stay as they are.
        QTest::newRow("secured marker between words")
            << "card {{SECURED:0}} expires" << QStringList() << QStringList() << "card *** expires";
        QTest::newRow("only an image")
            << "" << QStringList{"memo_images/a.png"} << QStringList() << "Image";
        // A file alone adds no word of its own: the composer still gets a quote, but with an empty
        // preview.
        QTest::newRow("only a file") << "" << QStringList() << QStringList{"files/a.zip"} << "";
    }
    void swipeToQuote_handsMaskedPreviewToComposer() {
        QFETCH(QString, content);
        QFETCH(QStringList, images);
        QFETCH(QStringList, files);
        QFETCH(QString, preview);
        Memo memo = MemoViewFixture::memoAt(kToday, QTime(9, 0), content);
        memo.encryptedSegments = {QStringLiteral("c2VjcmV0")};
        memo.imagePaths = images;
        memo.filePaths = files;
        // Stored before the screen is built, so the first load of the day already makes the card
        // that the test looks up.
        m_fixture->store(memo);
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.resize(600, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        SwipeableMemoCard *card = screen.memoList()->cardFor(memo.id);
        QVERIFY(card);
        // The distance is positive: a drag to the right quotes, while the pager tests open a card
        // by moving to the left.
        dragHorizontally(card, QPoint(card->width() / 2, 10), 60);
        QVERIFY(composer->quoted);
        QCOMPARE(composer->quoted->id, memo.id);
        QCOMPARE(composer->quoted->date, memo.date);
        QCOMPARE(composer->quoted->preview, preview);
        QVERIFY(!composer->editing);
    }

    void edit_replacesQuoteWithEditingMemo() {
        const Memo memo = MemoViewFixture::memoAt(kToday, QTime(9, 0), QStringLiteral("draft"));
        m_fixture->store(memo);
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.resize(600, 800);
        screen.show();
        SwipeableMemoCard *card = screen.memoList()->cardFor(memo.id);
        // The signals are emitted on the card directly, which leaves gestures and menus out and
        // tests only how the screen passes the memo on to the composer.
        Q_EMIT card->quoteRequested(memo);
        QVERIFY(composer->quoted);
        // A quote and an edit exclude each other. Starting the edit must therefore also clear the
        // quote that was handed over a moment ago.
        Q_EMIT card->editRequested(memo);
        QCOMPARE(composer->editing, std::optional<Memo>(memo));
        QVERIFY(!composer->quoted);
        composer->callbacks.onEditCancelled();
        QVERIFY(!composer->editing);
    }

    void undoAfterDelete_bringsTheMemoBackAsANewVersion() {
        const Memo memo = MemoViewFixture::memoAt(kToday, QTime(9, 0), QStringLiteral("keep me"));
        m_fixture->store(memo);
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.resize(600, 800);
        screen.show();
        // The spy has to exist before the delete is requested, or a signal sent early would be
        // missed.
        QSignalSpy deleted(screen.memoList(), &MemoListWidget::memoDeleted);
        Q_EMIT screen.memoList()->cardFor(memo.id)->deleteRequested(memo);
        QVERIFY(deleted.wait(5000));
        // The old id is left marked as deleted. The memo that comes back has an id of its own and
        // names the old one in originId, while content and timestamp stay the same.
        QVERIFY(m_fixture->hive.isTombstoned(memo.id));
        auto *undo = screen.findChild<QPushButton *>(QStringLiteral("actionNoticeButton"));
        QVERIFY(undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        undo->click();
        // The click may return before the memo is stored, so storage is polled first and the list,
        // which follows it, is polled further down.
        QTRY_COMPARE(m_fixture->hive.getMemosForDate(kToday).size(), 1);
        const Memo back = m_fixture->hive.getMemosForDate(kToday).first();
        QVERIFY(back.id != memo.id);
        QCOMPARE(back.originId, std::optional<QString>(memo.id));
        QCOMPARE(back.content, memo.content);
        QCOMPARE(back.timestamp, memo.timestamp);
        QTRY_VERIFY(screen.memoList()->cardFor(back.id));
        // The notice may be gone altogether or still exist hidden; both count as dismissed.
        QVERIFY(
            !screen.findChild<QPushButton *>(QStringLiteral("actionNoticeButton")) ||
            !screen.findChild<QPushButton *>(QStringLiteral("actionNoticeButton"))->isVisible());
    }

    void memoAdded_highlightsForAWhile() {
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.show();
        // No memo with this id is stored: the highlight is set from the id alone.
        composer->callbacks.onMemoAdded(QStringLiteral("m1"));
        QCOMPARE(screen.highlightedMemoId(), std::optional<QString>(QStringLiteral("m1")));
        // The highlight ends by itself. The wait allows a second more than its nominal time, for
        // slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.highlightedMemoId(), HomeScreen::kHighlightMs + 1000);
    }

    void ctrlR_refreshesFromStorage() {
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.resize(600, 800);
        screen.show();
        // The second wait runs only if the first one gives up, so a platform that shows the window
        // without activating it passes too.
        QVERIFY(QTest::qWaitForWindowActive(&screen) || QTest::qWaitForWindowExposed(&screen));
        const Memo memo = MemoViewFixture::memoAt(kToday, QTime(9, 0));
        m_fixture->store(memo);
        // Storing behind the screen's back does not change the list. The card found after Ctrl+R
        // must therefore come from the refresh.
        QVERIFY(!screen.memoList()->cardFor(memo.id));
        QSignalSpy refreshed(&screen, &HomeScreen::refreshed);
        QTest::keyClick(&screen, Qt::Key_R, Qt::ControlModifier);
        // Checked straight after the key press with no waiting, so the refresh has to be complete
        // before keyClick() returns.
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(screen.memoList()->cardFor(memo.id));
    }

    void syncCompletion_refreshesFromStorage() {
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.show();
        const Memo memo = MemoViewFixture::memoAt(kToday, QTime(9, 0));
        m_fixture->store(memo);
        QSignalSpy refreshed(&screen, &HomeScreen::refreshed);
        SyncCompletionCounter &counter = m_sync->syncCompletionCounter();
        // Raising the counter is enough, and no sync has to run. The screen was given the same
        // sync service, so it sees the change and has refreshed by the time setValue() returns.
        counter.setValue(counter.value() + 1);
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(screen.memoList()->cardFor(memo.id));
    }

    void quotedLineTap_movesToQuotedDayAndHighlights() {
        // On another day than the reply, so that the tap has to change the selected day before the
        // quoted memo can have a card.
        const QDate earlier = kToday.addDays(-3);
        const Memo quoted = MemoViewFixture::memoAt(earlier, QTime(7, 0), QStringLiteral("first"));
        Memo reply = MemoViewFixture::memoAt(kToday, QTime(9, 0), QStringLiteral("second"));
        reply.quotedMemoId = quoted.id;
        reply.quotedMemoPreview = QStringLiteral("first");
        m_fixture->store(quoted);
        m_fixture->store(reply);
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.resize(600, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Looked up inside the reply's card, since that is the memo carrying the quote.
        QWidget *line = screen.memoList()->cardFor(reply.id)->findChild<QWidget *>(
            QStringLiteral("quotedMemoLine"));
        QVERIFY(line);
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(screen.selectedDay().date(), earlier);
        QCOMPARE(screen.highlightedMemoId(), std::optional<QString>(quoted.id));
        QVERIFY(screen.memoList()->cardFor(quoted.id));
        QVERIFY(screen.findChild<QToolButton *>(QStringLiteral("todayButton"))->isVisible());
    }

    void pager_tabSelection_slidesToThePageAndEndsExactlyOnIt() {
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        TimelinePageIndicator *indicator = showWithPageTabs(m_fixture->settings, screen);
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *pager = screen.findChild<HorizontalPager *>(QStringLiteral("pager"));
        QWidget *timeline = screen.findChild<QWidget *>(QStringLiteral("timelineSlot"));
        QCOMPARE(pager->width(), 600);
        QSignalSpy pages(&screen, &HomeScreen::currentPageChanged);

        // Started before the click, so the measured time covers the whole slide. The check further
        // down allows for 20 ms less than kPageChangeMs.
        QElapsedTimer slide;
        slide.start();
        QTest::mouseClick(indicator->tab(1), Qt::LeftButton);
        // The page number changes at once and is announced once, while the pager has yet to slide
        // there. Code that listens to the signal cannot take the offset as final.
        QCOMPARE(screen.currentPage(), 1);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pager->offset() < 600);
        QTRY_COMPARE(pager->offset(), 600.0);
        // Not a jump: the slide takes its time.
        QVERIFY(slide.elapsed() >= HorizontalPager::kPageChangeMs - 20);
        // Geometry and visibility are looked at only after the pager has settled, as reaching the
        // offset alone need not mean that it has finished.
        QTRY_VERIFY(!pager->isSettling());
        QCOMPARE(timeline->geometry(), QRect(0, 0, 600, pager->height()));
        // The list's parent is the first page, now one whole page to the left of the view.
        QCOMPARE(screen.memoList()->parentWidget()->x(), -600);
        // The page out of view is hidden, so Tab cannot move focus onto it.
        QVERIFY(timeline->isVisible());
        QVERIFY(!screen.memoList()->parentWidget()->isVisible());

        QTest::mouseClick(indicator->tab(0), Qt::LeftButton);
        QTRY_COMPARE(pager->offset(), 0.0);
        QCOMPARE(screen.currentPage(), 0);
        QCOMPARE(timeline->x(), 600);
        QVERIFY(!timeline->isVisible());
        // One signal per selection, not one per frame of the slide: there and back makes two.
        QCOMPARE(pages.size(), 2);
    }

    void pager_gesture_movesThePagerOrTheCard_data() {
        QTest::addColumn<bool>("onCard");
        QTest::addColumn<bool>("trackpad");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<double>("offsetDuringGesture");
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("cardOffset");
        // Where an opened card comes to rest. The rows with 35 px and with 550 px both expect it,
        // so the distance dragged does not matter once the card opens.
        const double open = SwipeableMemoCard::kMinOffset;
        for (bool trackpad : {false, true}) {
            const char *how = trackpad ? "trackpad" : "mouse";
            // Off the cards the pager follows at 60 %: 100 px move it 60, 550 px 330,
            // past half of the 600-pixel page.
            QTest::addRow("%s short, off the cards, snaps back", how)
                << false << trackpad << QPoint(-100, 0) << 60.0 << 0 << 0.0;
            QTest::addRow("%s long, off the cards, pages", how)
                << false << trackpad << QPoint(-550, 0) << 330.0 << 1 << 0.0;
            // On a card, the card swipes open and the pager stays, however far it goes.
            QTest::addRow("%s short on a card opens it", how)
                << true << trackpad << QPoint(-35, 0) << 0.0 << 0 << open;
            QTest::addRow("%s long on a card opens it", how)
                << true << trackpad << QPoint(-550, 0) << 0.0 << 0 << open;
        }
        // Too slanted for a card swipe, but mostly sideways: still the card's gesture.
        QTest::newRow("mouse slanting on a card moves neither")
            << true << false << QPoint(-200, -120) << 0.0 << 0 << 0.0;
        // Up and down first: a vertical drag stays vertical.
        QTest::newRow("mouse vertical first, off the cards, leaves the pager")
            << false << false << QPoint(-60, -100) << 0.0 << 0 << 0.0;
    }
    void pager_gesture_movesThePagerOrTheCard() {
        QFETCH(bool, onCard);
        QFETCH(bool, trackpad);
        QFETCH(QPoint, move);
        QFETCH(double, offsetDuringGesture);
        QFETCH(int, page);
        QFETCH(double, cardOffset);
        const Memo memo = MemoViewFixture::memoAt(kToday, QTime(9, 0));
        m_fixture->store(memo);
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        TimelinePageIndicator *indicator = showWithPageTabs(m_fixture->settings, screen);
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *pager = screen.findChild<HorizontalPager *>(QStringLiteral("pager"));
        SwipeableMemoCard *card = screen.memoList()->cardFor(memo.id);
        QVERIFY(card);
        QSignalSpy pages(&screen, &HomeScreen::currentPageChanged);

        // Off the cards: the empty part of the list below them.
        QWidget *list = screen.memoList()->widget();
        QWidget *target = onCard ? static_cast<QWidget *>(card) : list;
        // Starting 20 px in from the right edge leaves room for the longest move: in a list 600 px
        // wide, 550 px to the left of 580 ends at 30.
        const QPoint from = onCard ? QPoint(card->width() - 20, 10)
                                   : QPoint(list->width() - 20, list->height() - 20);
        // Makes sure the start point really misses the card, in the coordinates of the card's
        // parent. Otherwise a row meant for the empty area would test the card instead.
        QVERIFY(onCard || !card->geometry().contains(card->parentWidget()->mapFrom(list, from)));
        // No row expects -1, so the comparison fails if the gesture never runs the callback.
        double during = -1;
        gesture(target, from, move, trackpad, [&] { during = pager->offset(); });
        QCOMPARE(during, offsetDuringGesture);

        QTRY_COMPARE(pager->offset(), 600.0 * page);
        QTRY_VERIFY(!pager->isSettling());
        QCOMPARE(screen.currentPage(), page);
        QCOMPARE(indicator->page(), page);
        // A pager that snaps back stays on its page and must not announce anything.
        QCOMPARE(pages.size(), page == 0 ? 0 : 1);
        QCOMPARE(card->offset(), cardOffset);
        QCOMPARE(screen.memoList()->openSwipeId().has_value(), cardOffset != 0);
    }

    void resume_afterMidnight_movesToTheNewDay_data() {
        QTest::addColumn<int>("pickedDaysBack");  // -1: today stays selected
        QTest::addColumn<bool>("pastMidnight");
        QTest::addColumn<Qt::ApplicationState>("state");
        // Counted from the starting day: -3 is the picked day three days earlier, 0 the starting
        // day and 1 the day after midnight. The third row shows that a picked day gives way too
        // once the date has changed.
        QTest::addColumn<int>("selectedDaysAfterStart");
        QTest::newRow("today selected, resumed after midnight")
            << -1 << true << Qt::ApplicationActive << 1;
        QTest::newRow("picked day, resumed the same day")
            << 3 << false << Qt::ApplicationActive << -3;
        QTest::newRow("picked day, resumed after midnight")
            << 3 << true << Qt::ApplicationActive << 1;
        QTest::newRow("after midnight but only inactive")
            << -1 << true << Qt::ApplicationInactive << 0;
    }
    void resume_afterMidnight_movesToTheNewDay() {
        QFETCH(int, pickedDaysBack);
        QFETCH(bool, pastMidnight);
        QFETCH(Qt::ApplicationState, state);
        QFETCH(int, selectedDaysAfterStart);
        const QDate start(2026, 3, 14);
        auto clock = std::make_shared<FixedClock>();
        clock->at = DateTime::fromLocal(start, QTime(23, 58));
        // Takes the place of the clock from init() and must do so before the screen is built,
        // which selects its first day by it.
        m_fixture->platform.setClock(clock);
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.resize(600, 800);
        screen.show();
        QCOMPARE(screen.selectedDay().date(), start);
        if (pickedDaysBack >= 0) {
            screen.selectDate(start.addDays(-pickedDaysBack));
        }
        // Read after the picking, as the spy is also created after it. Both leave the test's own
        // selectDate() out of the count.
        const QDate before = screen.selectedDay().date();
        QSignalSpy days(&screen, &HomeScreen::selectedDayChanged);
        clock->at = pastMidnight ? DateTime::fromLocal(start.addDays(1), QTime(0, 1))
                                 : DateTime::fromLocal(start, QTime(23, 59));

        // Sent by hand, as no real change of the application's state takes place. The screen has
        // to react before the emit returns, since nothing below waits.
        Q_EMIT qGuiApp->applicationStateChanged(state);
        const QDate selected = start.addDays(selectedDaysAfterStart);
        QCOMPARE(screen.selectedDay().date(), selected);
        // With a day picked three days back, a resume on the same day leaves it alone and sends
        // nothing; after midnight the selection goes from -3 to 1 and sends one signal.
        QCOMPARE(days.size(), selected == before ? 0 : 1);
        QCOMPARE(screen.memoList()->day(), selected);
        // Left out for the inactive row: there the clock has passed midnight but the screen keeps
        // the old day, so the clock's date says nothing about the button.
        if (state == Qt::ApplicationActive) {
            QCOMPARE(screen.findChild<QToolButton *>(QStringLiteral("todayButton"))->isVisible(),
                     selected != clock->at.date());
        }
    }

    void todayButton_showsOnOtherDayAndReturns() {
        HomeScreen screen(m_fixture->commands, m_fixture->settings, m_fixture->security, *m_tailnet,
                          *m_registry, *m_sync, m_fixture->platform);
        screen.resize(600, 800);
        screen.show();
        // Found once and used throughout, so the button has to be shown and hidden, not made anew
        // for each day.
        auto *today = screen.findChild<QToolButton *>(QStringLiteral("todayButton"));
        QVERIFY(!today->isVisible());
        screen.selectDate(kToday.addDays(-1));
        QVERIFY(today->isVisible());
        today->click();
        QCOMPARE(screen.selectedDay().date(), kToday);
        QVERIFY(!today->isVisible());
    }
};

QTEST_MAIN(HomeScreenTest)
#include "home_screen_test.moc"
