/*
 * Drives a shown HomeScreen and checks its layout, quoting, editing, highlighting, refreshing and
 * day changes. Each test gets a fresh MemoViewFixture; memos are stored before the screen is
 * built, or after it is shown where a refresh has to bring them in. The tests act through child
 * widgets found by type or object name, through card signals and through real key and mouse
 * events. Where the composer matters, a RecordingComposer keeps what the screen sends it, and its
 * stored callbacks let a test speak as the composer.
 */
#include "memo_view_fixture.h"

#include "screens/home_screen.h"
#include "services/sync_completion_counter.h"
#include "services/sync_service.h"
#include "widgets/memo_composer.h"
#include "widgets/memo_list_widget.h"
#include "widgets/side_panel_widget.h"
#include "widgets/swipeable_memo_card.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Stands in for the composer and keeps what the home screen hands over. Like the real
// one, it is its own widget, so the home screen owns it.
class RecordingComposer : public QWidget, public MemoComposer {
public:
    QWidget *composerWidget() override { return this; }
    // Kept so that a test can report an added memo or a cancelled edit to the screen without any
    // typing.
    void setCallbacks(Callbacks value) override { callbacks = std::move(value); }
    void setSelectedDay(const QDate &value) override { day = value; }
    void setQuotedMemo(const std::optional<QuotedMemoInfo> &value) override { quoted = value; }
    void setEditingMemo(const std::optional<Memo> &value) override { editing = value; }
    void setMenuEnabled(bool value) override { menuEnabled = value; }

    Callbacks callbacks;
    QDate day;
    std::optional<QuotedMemoInfo> quoted;
    std::optional<Memo> editing;
    // Starts as true, so a false seen by a test can only have come from the screen.
    bool menuEnabled = true;
};

// The tests using this look at the panel's place and whether it has content, not at the picture
// itself.
SidePanelContent imageContent() {
    SidePanelContent content;
    content.type = SidePanelType::image;
    content.imagePaths = {QStringLiteral("/tmp/a.png")};
    return content;
}

}  // namespace

class HomeScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MemoViewFixture> m_fixture;

private Q_SLOTS:
    // Each HomeScreen is a local of its test, so it is destroyed before cleanup() takes the
    // fixture away.
    void init() { m_fixture = std::make_unique<MemoViewFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // At 800 the column is centred: (800 - 600) / 2 = 100 on the left. At 1200 it gets 480, two
    // fifths of the width; two fifths of 2000 would be 800, so there the cap of 600 decides.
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
        HomeScreen screen;
        screen.resize(width, 800);
        screen.show();
        // Content is given at every width, so a hidden panel is due to the width and not to having
        // nothing to show.
        screen.showInSidePanel(imageContent());
        QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("dayColumn"))->geometry(), column);
        auto *panel = screen.findChild<SidePanelWidget *>();
        QVERIFY(panel);
        // isVisible() is true only when the parents are shown as well, which is why the screen is
        // shown first.
        QCOMPARE(panel->isVisible(), panelShown);
        if (panelShown) {
            // The panel takes all that the column leaves: 1200 - 480 = 720 or 2000 - 600 = 1400
            // pixels.
            QCOMPARE(panel->geometry(), QRect(column.width(), 0, width - column.width(), 800));
        }
    }

    // Tells hiding from closing. A narrow window hides the panel but keeps its content, so
    // widening brings it back without another call; closing drops the content, and the column
    // returns to the centre at (1200 - 600) / 2 = 300.
    void layout_narrowingKeepsPanelContentForLater() {
        HomeScreen screen;
        screen.resize(1200, 800);
        screen.show();
        screen.showInSidePanel(imageContent());
        screen.resize(800, 800);
        QVERIFY(!screen.findChild<SidePanelWidget *>()->isVisible());
        QVERIFY(screen.sidePanelContent());
        screen.resize(1200, 800);
        QVERIFY(screen.findChild<SidePanelWidget *>()->isVisible());
        screen.closeSidePanel();
        QVERIFY(!screen.sidePanelContent());
        QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("dayColumn"))->geometry(),
                 QRect(300, 0, 600, 800));
    }

    // Tries both sides of the limit: 299 hides the calendar and turns the menu off, 300 brings
    // both back. The composer is set before the resize, so it hears of both changes.
    void height_belowThreeHundred_hidesCalendarAndComposerMenu() {
        HomeScreen screen;
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.resize(500, 299);
        screen.show();
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("calendarSlot"))->isVisible());
        QVERIFY(!composer->menuEnabled);
        screen.resize(500, 300);
        QVERIFY(screen.findChild<QWidget *>(QStringLiteral("calendarSlot"))->isVisible());
        QVERIFY(composer->menuEnabled);
    }

    // The rows give the preview rules: a secured marker turns into ***, an image without text
    // gives the word Image, and a file without text gives an empty preview but still a quote.
    void swipeToQuote_handsMaskedPreviewToComposer_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("preview");
        QTest::newRow("secured marker between words")
            << "card {{SECURED:0}} expires" << QStringList() << QStringList() << "card *** expires";
        QTest::newRow("only an image")
            << "" << QStringList{"memo_images/a.png"} << QStringList() << "Image";
        QTest::newRow("only a file") << "" << QStringList() << QStringList{"files/a.zip"} << "";
    }
    void swipeToQuote_handsMaskedPreviewToComposer() {
        QFETCH(QString, content);
        QFETCH(QStringList, images);
        QFETCH(QStringList, files);
        QFETCH(QString, preview);
        Memo memo = MemoViewFixture::memoAt(QDate::currentDate(), QTime(9, 0), content);
        // The marker in the first row has index 0 and so needs one segment. The other rows carry
        // the segment without a marker that uses it.
        memo.encryptedSegments = {QStringLiteral("c2VjcmV0")};
        memo.imagePaths = images;
        memo.filePaths = files;
        // Stored before the screen is built, so the card is there once the screen is shown.
        MemoViewFixture::store(memo);
        HomeScreen screen;
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.resize(600, 800);
        screen.show();
        // The drag's starting point is taken from the card's width, so the window has to be laid
        // out first.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        SwipeableMemoCard *card = screen.memoList()->cardFor(memo.id);
        QVERIFY(card);
        dragHorizontally(card, QPoint(card->width() / 2, 10), 60);
        QVERIFY(composer->quoted);
        QCOMPARE(composer->quoted->id, memo.id);
        QCOMPARE(composer->quoted->date, memo.date);
        QCOMPARE(composer->quoted->preview, preview);
        // A swipe to quote must not start an edit as well.
        QVERIFY(!composer->editing);
    }

    // Quoting and editing exclude each other: an edit request clears a quote that is already set,
    // and cancelling the edit leaves neither. The card's signals are emitted directly, so no
    // gesture or menu takes part.
    void edit_replacesQuoteWithEditingMemo() {
        const Memo memo =
            MemoViewFixture::memoAt(QDate::currentDate(), QTime(9, 0), QStringLiteral("draft"));
        MemoViewFixture::store(memo);
        HomeScreen screen;
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.resize(600, 800);
        screen.show();
        SwipeableMemoCard *card = screen.memoList()->cardFor(memo.id);
        Q_EMIT card->quoteRequested(memo);
        QVERIFY(composer->quoted);
        Q_EMIT card->editRequested(memo);
        QCOMPARE(composer->editing, std::optional<Memo>(memo));
        QVERIFY(!composer->quoted);
        composer->callbacks.onEditCancelled();
        QVERIFY(!composer->editing);
    }

    // No memo with this id is stored by the test; only the start and the end of the highlight are
    // checked.
    void memoAdded_highlightsForAWhile() {
        HomeScreen screen;
        auto *composer = new RecordingComposer;
        screen.setComposer(composer);
        screen.show();
        composer->callbacks.onMemoAdded(QStringLiteral("m1"));
        QCOMPARE(screen.highlightedMemoId(), std::optional<QString>(QStringLiteral("m1")));
        // The extra second lets a slow machine run late without failing the test.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.highlightedMemoId(), HomeScreen::kHighlightMs + 1000);
    }

    void ctrlR_refreshesFromStorage() {
        HomeScreen screen;
        screen.resize(600, 800);
        screen.show();
        // Some platforms never report a window as active, so being exposed is accepted instead.
        QVERIFY(QTest::qWaitForWindowActive(&screen) || QTest::qWaitForWindowExposed(&screen));
        const Memo memo = MemoViewFixture::memoAt(QDate::currentDate(), QTime(9, 0));
        MemoViewFixture::store(memo);
        // The memo was stored behind the screen's back. Without this check, a card that was there
        // from the start could pass for the result of the refresh.
        QVERIFY(!screen.memoList()->cardFor(memo.id));
        QSignalSpy refreshed(&screen, &HomeScreen::refreshed);
        QTest::keyClick(&screen, Qt::Key_R, Qt::ControlModifier);
        // Nothing waits here, so the refresh has to be finished by the time the key event has been
        // handled.
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(screen.memoList()->cardFor(memo.id));
    }

    void syncCompletion_refreshesFromStorage() {
        HomeScreen screen;
        screen.show();
        const Memo memo = MemoViewFixture::memoAt(QDate::currentDate(), QTime(9, 0));
        MemoViewFixture::store(memo);
        QSignalSpy refreshed(&screen, &HomeScreen::refreshed);
        // The counter belongs to the service, not to this screen, and may already hold a count.
        // Raising it by one makes a change whatever its value is.
        SyncCompletionCounter &counter = SyncService::syncCompletionCounter();
        counter.setValue(counter.value() + 1);
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(screen.memoList()->cardFor(memo.id));
    }

    // The reply is on today's list while the memo it quotes lies three days back. One tap must
    // therefore change the day, load that day's cards and highlight the quoted memo, and the Today
    // button must appear because another day is shown.
    void quotedLineTap_movesToQuotedDayAndHighlights() {
        const QDate earlier = QDate::currentDate().addDays(-3);
        const Memo quoted = MemoViewFixture::memoAt(earlier, QTime(7, 0), QStringLiteral("first"));
        Memo reply =
            MemoViewFixture::memoAt(QDate::currentDate(), QTime(9, 0), QStringLiteral("second"));
        reply.quotedMemoId = quoted.id;
        reply.quotedMemoPreview = QStringLiteral("first");
        MemoViewFixture::store(quoted);
        MemoViewFixture::store(reply);
        HomeScreen screen;
        screen.resize(600, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QWidget *line = screen.memoList()->cardFor(reply.id)->findChild<QWidget *>(
            QStringLiteral("quotedMemoLine"));
        QVERIFY(line);
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(screen.selectedDay().date(), earlier);
        QCOMPARE(screen.highlightedMemoId(), std::optional<QString>(quoted.id));
        QVERIFY(screen.memoList()->cardFor(quoted.id));
        QVERIFY(screen.findChild<QToolButton *>(QStringLiteral("todayButton"))->isVisible());
    }

    // Checks the button hidden, shown and hidden again, so one that merely stays visible after its
    // first use fails.
    void todayButton_showsOnOtherDayAndReturns() {
        HomeScreen screen;
        screen.resize(600, 800);
        screen.show();
        auto *today = screen.findChild<QToolButton *>(QStringLiteral("todayButton"));
        QVERIFY(!today->isVisible());
        screen.selectDate(QDate::currentDate().addDays(-1));
        QVERIFY(today->isVisible());
        today->click();
        QCOMPARE(screen.selectedDay().date(), QDate::currentDate());
        QVERIFY(!today->isVisible());
    }
};

QTEST_MAIN(HomeScreenTest)
#include "home_screen_test.moc"
