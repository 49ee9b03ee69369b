/*
 * Tests the search screen over memos stored in a fresh hive, from the entered query to the rows,
 * body text and signals that come out. Typed text waits for a debounce, the search runs on a
 * worker thread, and resultsShown tells when the screen is up to date, so tests spy on it before
 * checking anything. The delegate's splitting of text into bold and plain spans is tested
 * separately, without a screen.
 */
#include "support/timeline_fixture.h"

#include "ui/search/search_result_delegate.h"
#include "ui/search/search_screen.h"

#include "core/search/memo_search_service.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <memory>

using Span = SearchResultDelegate::Span;
using Spans = QList<Span>;
// Needed for Spans to serve as a test data column, since Qt Test stores column values by their
// meta type.
Q_DECLARE_METATYPE(Spans)

class SearchScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TimelineFixture> m_fixture;
    // Works on the fixture's hive and must go before it. Declaring it after m_fixture gives that
    // order on destruction too.
    std::unique_ptr<MemoSearchService> m_search;

    // Memos are all stored at noon, so the day alone decides their order. The returned memo
    // carries the id and date that a test can compare with what the screen reports.
    Memo addMemo(const QString &content, QDate day) {
        return m_fixture->add(TimelineFixture::memo(QTime(12, 0), content, day));
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<TimelineFixture>();
        m_search = std::make_unique<MemoSearchService>(m_fixture->hive);
    }
    void cleanup() {
        // A search may still be running when a test ends. Wait for it first, then drop the
        // service, then the hive it reads; another order could pull data from under the worker.
        QThreadPool::globalInstance()->waitForDone();
        m_search.reset();
        m_fixture.reset();
    }

    void highlightedText_boldsEachMatchInItsOwnCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Spans>("spans");
        // Matching ignores case, but the spans carry the text's own letters: "Meet" yields a bold
        // "meet", not "Meet".
        QTest::newRow("Meet in meeting")
            << QStringLiteral("meeting") << QStringLiteral("Meet")
            << Spans{{QStringLiteral("meet"), true}, {QStringLiteral("ing"), false}};
        // Matches do not overlap: the search resumes after each hit, giving positions 0 and 2 but
        // not 1. Neighbouring hits stay separate spans.
        QTest::newRow("aa in aaaa: two pairs")
            << QStringLiteral("aaaa") << QStringLiteral("aa")
            << Spans{{QStringLiteral("aa"), true}, {QStringLiteral("aa"), true}};
        QTest::newRow("case kept in the middle")
            << QStringLiteral("Big MEETing today") << QStringLiteral("meet")
            << Spans{{QStringLiteral("Big "), false},
                     {QStringLiteral("MEET"), true},
                     {QStringLiteral("ing today"), false}};
        // An empty query matches at every position, so it has to be handled as no match at all:
        // one plain span.
        QTest::newRow("empty query")
            << QStringLiteral("text") << QString() << Spans{{QStringLiteral("text"), false}};
        QTest::newRow("korean") << QStringLiteral("오늘 회의") << QStringLiteral("회의")
                                << Spans{{QStringLiteral("오늘 "), false},
                                         {QStringLiteral("회의"), true}};
    }
    void highlightedText_boldsEachMatchInItsOwnCase() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QTEST(SearchResultDelegate::buildHighlightedText(text, query), "spans");
    }

    void typing_runsOneSearchAfterTheLastKeystroke() {
        addMemo(QStringLiteral("abc notes"), QDate(2024, 5, 1));
        SearchScreen screen(*m_search);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QSignalSpy started(&screen, &SearchScreen::searchStarted);
        QSignalSpy shown(&screen, &SearchScreen::resultsShown);
        QTest::keyClicks(screen.queryField(), QStringLiteral("abc"));
        // Three keystrokes have been handled and no search has begun, because each one only puts
        // the search off.
        QCOMPARE(started.size(), 0);
        QVERIFY(shown.wait());
        // One search with the full "abc", rather than one each for "a", "ab" and "abc".
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().toString(), QStringLiteral("abc"));
        QCOMPARE(screen.results().size(), 1);
        QCOMPARE(screen.bodyText(), QStringLiteral("1 result"));
    }

    void spacesOnly_behaveAsAnEmptyQuery() {
        addMemo(QStringLiteral("a b"), QDate(2024, 5, 1));
        SearchScreen screen(*m_search);
        QSignalSpy started(&screen, &SearchScreen::searchStarted);
        QSignalSpy shown(&screen, &SearchScreen::resultsShown);
        QTest::keyClicks(screen.queryField(), QStringLiteral("   "));
        // resultsShown is emitted even though no search starts, so it marks any refresh of the
        // screen and not just the end of a search.
        QVERIFY(shown.wait());
        QCOMPARE(started.size(), 0);
        QCOMPARE(screen.bodyText(), QStringLiteral("Search memo contents"));
    }

    void hashtag_isSearchedAtOnce_andFindsLongerTags() {
        addMemo(QStringLiteral("packing for #trip"), QDate(2023, 12, 1));
        addMemo(QStringLiteral("new #tripod"), QDate(2024, 5, 1));
        addMemo(QStringLiteral("#work"), QDate(2024, 6, 1));
        SearchScreen screen(*m_search, QStringLiteral("#trip"));
        QSignalSpy shown(&screen, &SearchScreen::resultsShown);
        // The wait ends 100 ms before the debounce would, so it can succeed only if a query given
        // to the constructor skips the debounce.
        QVERIFY(shown.wait(SearchScreen::kDebounceMs - 100));
        QCOMPARE(screen.queryField()->text(), QStringLiteral("#trip"));
        // "#trip" is matched as plain text and so is also found inside "#tripod"; "#work" is the
        // memo left out.
        QCOMPARE(screen.results().size(), 2);
        // May 2024 before December 2023.
        QCOMPARE(screen.results()[0].content, QStringLiteral("new #tripod"));
        QCOMPARE(screen.bodyText(), QStringLiteral("2 results"));
    }

    void noMatch_saysSo() {
        addMemo(QStringLiteral("lunch"), QDate(2024, 5, 1));
        SearchScreen screen(*m_search, QStringLiteral("dinner"));
        QSignalSpy shown(&screen, &SearchScreen::resultsShown);
        QVERIFY(shown.wait());
        QCOMPARE(screen.bodyText(), QStringLiteral("No results found"));
    }

    void securedValues_showMaskedAndNeverMatchTheirMarkers_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");
        QTest::newRow("the marker's word")
            << QStringLiteral("secured") << QStringLiteral("No results found");
        QTest::newRow("the marker's text")
            << QStringLiteral("{{SECURED:0}}") << QStringLiteral("No results found");
        // Taking the marker out of "pin {{SECURED:0}} here" leaves two spaces between the words.
        // This query would match if the marker were simply removed before searching.
        QTest::newRow("across the value")
            << QStringLiteral("pin  here") << QStringLiteral("No results found");
        QTest::newRow("the words around") << QStringLiteral("pin") << QStringLiteral("1 result");
    }
    void securedValues_showMaskedAndNeverMatchTheirMarkers() {
        QFETCH(QString, query);
        QFETCH(QString, body);
        addMemo(QStringLiteral("pin {{SECURED:0}} here"), QDate(2024, 5, 1));
        SearchScreen screen(*m_search, query);
        QSignalSpy shown(&screen, &SearchScreen::resultsShown);
        QVERIFY(shown.wait());
        QCOMPARE(screen.bodyText(), body);
        // Only the "pin" row gets here; the other queries have no result to show.
        if (!screen.results().isEmpty()) {
            QCOMPARE(screen.resultList()->model()->index(0, 0).data().toString(),
                     QStringLiteral("pin *** here"));
        }
    }

    void pickingAResult_reportsItsDayAndId() {
        // The query "secured" matches the plain word at the start of this memo. The marker holds
        // the same word but must not count.
        const Memo memo = addMemo(QStringLiteral("Secured {{SECURED:0}} note"), QDate(2024, 5, 1));
        SearchScreen screen(*m_search, QStringLiteral("secured"));
        screen.resize(400, 500);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QSignalSpy shown(&screen, &SearchScreen::resultsShown);
        QVERIFY(shown.wait());
        QSignalSpy chosen(&screen, &SearchScreen::memoChosen);
        QListView *list = screen.resultList();
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the list. The screen has to be shown and sized first, or the row may have no area
        // to click.
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QVERIFY(!row.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first()[0].value<DateTime>(), memo.date);
        QCOMPARE(chosen.first()[1].toString(), memo.id);
    }

    void clearing_dropsTheAnswerOfTheRunningQuery() {
        // Many memos give the search more to do, which makes it likelier that the clear button is
        // pressed while it runs.
        for (int i = 0; i < 200; ++i) {
            addMemo(QStringLiteral("note %1").arg(i), QDate(2024, 1, 1).addDays(i));
        }
        SearchScreen screen(*m_search);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QSignalSpy started(&screen, &SearchScreen::searchStarted);
        QTest::keyClicks(screen.queryField(), QStringLiteral("note"));
        // Waits out the debounce, so that the clearing meets a search already started and not
        // merely one still pending.
        QVERIFY(started.wait());
        auto *clear = screen.findChild<QToolButton *>(QStringLiteral("clearButton"));
        QVERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(screen.queryField()->text().isEmpty());
        QCOMPARE(screen.bodyText(), QStringLiteral("Search memo contents"));
        // Whenever the worker answers, its answer is stale.
        QThreadPool::globalInstance()->waitForDone();
        // The worker's answer may still be queued for this thread after the pool is done.
        // Delivering it here gives the screen its chance to show stale results, which the checks
        // below rule out.
        QCoreApplication::processEvents();
        QVERIFY(screen.results().isEmpty());
        QVERIFY(screen.searchedQuery().isEmpty());
        QCOMPARE(screen.bodyText(), QStringLiteral("Search memo contents"));
    }
};

QTEST_MAIN(SearchScreenTest)
#include "search_screen_test.moc"
