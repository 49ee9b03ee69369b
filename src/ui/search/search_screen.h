#pragma once

#include "core/journal/memo.h"
#include "core/search/memo_search_hits.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class MemoSearchService;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class SearchResultModel;

// The full-window search over memo texts. Typing waits kDebounceMs after the last
// change, then searches for the trimmed text; picking a result reports its day and id
// (memoChosen) for the host to show and highlight, any other way out reports
// dismissed. Queries run on a worker thread (MemoSearchService); a result that arrives
// after a newer query has started is dropped.
class SearchScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 300;

    // A non-empty `initialQuery` (a hashtag tapped in a card) fills the field and is
    // searched after the first frame, without waiting.
    explicit SearchScreen(MemoSearchService &search, const QString &initialQuery = QString(),
                          QWidget *parent = nullptr);
    ~SearchScreen() override;

    QLineEdit *queryField() const { return m_field; }
    QString searchedQuery() const { return m_searchedQuery; }
    const MemoSearchHits &results() const;
    QListView *resultList() const { return m_list; }
    // The centred message, or the count line above the results.
    QString bodyText() const;

Q_SIGNALS:
    void memoChosen(const DateTime &date, const QString &memoId);
    void dismissed();
    // A search started for `query` (trimmed, not empty).
    void searchStarted(const QString &query);
    // The results of the latest search are shown.
    void resultsShown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MemoSearchService &m_search;
    void onQueryChanged(const QString &text);
    void performSearch(const QString &query);
    void showResults(const QString &query, const MemoSearchHits &memos);
    void buildBody();
    void restyle();

    QLineEdit *m_field;
    QToolButton *m_back;
    QToolButton *m_clear;
    QStackedWidget *m_body;
    QLabel *m_message;
    QLabel *m_count;
    QListView *m_list;
    SearchResultModel *m_model;
    QTimer m_debounce;
    QString m_searchedQuery;
    quint64 m_generation = 0;
};
