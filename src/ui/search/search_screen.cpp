/*
 * Runs the search page: a query field on top and, below it, either a centred message or the
 * counted result list. Typing restarts a timer whose timeout calls performSearch(); the clear
 * button and an initial query call it without that wait. Answers come back through a future
 * watcher, pass a generation check and reach showResults(), which fills the model and lets
 * buildBody() choose the page. m_searchedQuery holds the query whose results are shown, which can
 * lag behind the text in the field.
 */
#include "ui/search/search_screen.h"

#include "core/l10n/app_localizations.h"
#include "core/search/memo_search_service.h"
#include "ui/common/line_icons.h"
#include "ui/search/search_result_delegate.h"
#include "ui/search/search_result_model.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 20;
// The page numbers follow the order in which the constructor adds the widgets to m_body: message
// first, results second.
constexpr int kMessagePage = 0;
constexpr int kResultsPage = 1;

}  // namespace

SearchScreen::SearchScreen(MemoSearchService &search, const QString &initialQuery, QWidget *parent)
    : QWidget(parent),
      m_search(search),
      m_field(new QLineEdit(this)),
      m_back(new QToolButton(this)),
      m_clear(new QToolButton(this)),
      m_body(new QStackedWidget(this)),
      m_message(new QLabel(this)),
      m_count(new QLabel(this)),
      m_list(new QListView(this)),
      m_model(new SearchResultModel(this)) {
    setObjectName(QStringLiteral("searchScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(8, 8, 8, 8);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(kIconSize, kIconSize));
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(false);
    QFont fieldFont = m_field->font();
    fieldFont.setPointSizeF(12);
    m_field->setFont(fieldFont);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(kIconSize, kIconSize));
    m_clear->setVisible(false);
    titleBar->addWidget(m_back);
    titleBar->addWidget(m_field, 1);
    titleBar->addWidget(m_clear);
    column->addLayout(titleBar);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    m_message->setObjectName(QStringLiteral("searchMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    auto *resultsPage = new QWidget(this);
    auto *resultsColumn = new QVBoxLayout(resultsPage);
    resultsColumn->setContentsMargins(0, 8, 0, 0);
    resultsColumn->setSpacing(4);
    m_count->setObjectName(QStringLiteral("resultCount"));
    QFont countFont = m_count->font();
    countFont.setPointSizeF(10);  // 13 logical pixels
    m_count->setFont(countFont);
    m_count->setContentsMargins(16, 0, 16, 0);
    m_list->setObjectName(QStringLiteral("resultList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    // Allowed because the delegate's height is the same for each row; a height that depends on the
    // memo would break this setting.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setCursor(Qt::PointingHandCursor);
    resultsColumn->addWidget(m_count);
    resultsColumn->addWidget(m_list, 1);
    m_body->addWidget(m_message);
    m_body->addWidget(resultsPage);
    column->addWidget(m_body, 1);

    // Each change restarts the single-shot timer: with edits at 0, 200 and 400 ms, one search runs
    // at about 700 ms.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this,
            [this] { performSearch(m_field->text().trimmed()); });
    connect(m_field, &QLineEdit::textChanged, this, &SearchScreen::onQueryChanged);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        // Has to come after clear(), whose textChanged signal has just started the timer. The
        // empty search then brings back the hint at once and outdates answers still on their way.
        m_debounce.stop();
        performSearch(QString());
    });
    connect(m_back, &QToolButton::clicked, this, &SearchScreen::dismissed);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // memoAt() returns a copy that this reference keeps alive, so the date and id stay valid
        // even if a slot replaces the results.
        const Memo &memo = m_model->memoAt(index.row());
        Q_EMIT memoChosen(memo.date, memo.id);
    });

    restyle();
    buildBody();
    if (!initialQuery.isEmpty()) {
        {
            // Blocks textChanged so that filling the field does not also start the timer and
            // search twice. onQueryChanged() is skipped as well, which is why the clear button is
            // shown by hand below.
            const QSignalBlocker blocker(m_field);
            m_field->setText(initialQuery);
        }
        m_clear->setVisible(true);
        // Runs from the event loop, after prepare() below has been called and the caller has had a
        // chance to connect to the signals. A query of nothing but spaces is trimmed to empty and
        // leaves the hint in place.
        QTimer::singleShot(0, this,
                           [this, query = initialQuery.trimmed()] { performSearch(query); });
    }
    setFocusProxy(m_field);
    m_field->setFocus();
    m_search.prepare();
}

SearchScreen::~SearchScreen() = default;

const MemoSearchHits &SearchScreen::results() const {
    return m_model->memos();
}

// The icons are drawn in a fixed colour and the texts are copied into the widgets, so both have to
// be set again after a palette or language change. buildBody() renews the message or the count
// without searching.
void SearchScreen::restyle() {
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor color = palette().color(QPalette::WindowText);
    m_back->setIcon(LineIcons::icon(LineIcons::Kind::back, kIconSize, color));
    m_clear->setIcon(LineIcons::icon(LineIcons::Kind::close, kIconSize, color));
    m_clear->setToolTip(texts.searchClear());
    m_field->setPlaceholderText(texts.searchHint());
    buildBody();
}

void SearchScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        restyle();
    }
}

void SearchScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT dismissed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchScreen::onQueryChanged(const QString &text) {
    // Uses the untrimmed text, so a field holding only spaces can still be cleared although it
    // counts as an empty query.
    m_clear->setVisible(!text.isEmpty());
    m_debounce.start();
}

void SearchScreen::performSearch(const QString &query) {
    // Raised before the empty check, so clearing the field also outdates running searches. If "te"
    // ran as generation 5 and "tea" as 6, a late answer to "te" still carries 5 and is dropped.
    const quint64 generation = ++m_generation;
    if (query.isEmpty()) {
        showResults(QString(), {});
        return;
    }
    Q_EMIT searchStarted(query);
    // Just after start-up the index may still be building: its first answer then holds
    // the memos found so far, and the full one follows.
    auto *answers = new QFutureWatcher<MemoSearchHits>(this);
    // Connected before setFuture(), as QFutureWatcher requires to be sure of not missing results.
    // The handler can run more than once per search, first for a partial answer and then for the
    // full one.
    connect(answers, &QFutureWatcherBase::resultReadyAt, this,
            [this, answers, generation, query](int index) {
                const MemoSearchHits hits = answers->resultAt(index);
                // A newer query has started (or the field was cleared): its answer wins.
                // A partial answer that found nothing says nothing yet.
                if (generation == m_generation && !(hits.isPartial() && hits.isEmpty())) {
                    showResults(query, hits);
                }
            });
    connect(answers, &QFutureWatcherBase::finished, answers, &QObject::deleteLater);
    answers->setFuture(m_search.search(query, MemoSearchService::Answers::partialFirst));
}

void SearchScreen::showResults(const QString &query, const MemoSearchHits &memos) {
    // The query and the model are set before buildBody(), which reads both, and the signal goes
    // out last so that listeners find the finished page.
    m_searchedQuery = query;
    m_model->setResults(memos, query);
    buildBody();
    Q_EMIT resultsShown();
}

void SearchScreen::buildBody() {
    const AppLocalizations &texts = AppLocalizations::current();
    // An empty query is tested before the row count, since both cases have no rows but need
    // different messages: the hint before a search, "no results" after one.
    if (m_searchedQuery.isEmpty()) {
        m_message->setText(texts.searchHint());
        m_body->setCurrentIndex(kMessagePage);
    } else if (m_model->rowCount() == 0) {
        m_message->setText(texts.searchNoResults());
        m_body->setCurrentIndex(kMessagePage);
    } else {
        m_count->setText(texts.searchResultCount(m_model->rowCount()));
        m_body->setCurrentIndex(kResultsPage);
    }
}

QString SearchScreen::bodyText() const {
    return m_body->currentIndex() == kMessagePage ? m_message->text() : m_count->text();
}
