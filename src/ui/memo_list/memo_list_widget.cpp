/*
 * Shows a list of memos as swipeable cards under hour headers and handles their deletion,
 * highlighting and scrolling. A reload sets the current cards aside by memo id, groups the memos
 * it has read, and places cards from a cursor (m_nextSection, m_nextHour, m_nextMemo); a zero
 * timer resumes from that cursor until the list is complete. A highlighted memo overrides this
 * slicing, because its card must exist before it can blink or be scrolled to. Deletions end in
 * finishDeletion(), which reloads after success and after a caught failure alike. Setters that
 * only store a value show their effect at the next reload().
 */
#include "ui/memo_list/memo_list_widget.h"

#include "core/calendar/google_calendar_service.h"
#include "core/common/when_finished.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/platform_plugins.h"
#include "ui/memo_list/memo_card_content.h"
#include "ui/memo_list/recurring_delete_dialog.h"
#include "ui/memo_list/swipeable_memo_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first build stops after about two screens of cards; later chunks run one per
// turn of the event loop and stop before a card that would likely end past their
// budget, so a frame never waits long.
constexpr int kFirstBuildCards = 16;
constexpr int kFirstBuildBudgetMs = 30;
constexpr int kChunkBudgetMs = 6;
// How much the latest card moves the running estimate of a card's cost.
constexpr double kCardCostWeight = 0.25;
constexpr int kScrollMs = 300;
constexpr double kScrollAlignment = 0.3;
constexpr int kListMargin = 8;
constexpr int kEmptyTopGap = 32;

}  // namespace

MemoListWidget::MemoListWidget(MemoCommands &commands, SecurityService &security,
                               PlatformPlugins &platform, QWidget *parent)
    : QScrollArea(parent),
      m_platform(platform),
      m_day(QDate::currentDate()),
      m_container(new QWidget),
      m_commands(commands),
      m_security(security),
      m_recurrence(platform.clock(), commands) {
    setObjectName(QStringLiteral("memoList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_column = new QVBoxLayout(m_container);
    m_column->setContentsMargins(kListMargin, 0, kListMargin, kListMargin);
    m_column->setSpacing(0);
    // The stretch must stay the last item of the column: it pushes sections to the top, and
    // buildNextCard() inserts each section just before it.
    m_column->addStretch(1);
    setWidget(m_container);
    // A release on bare list space arrives at one of these two widgets, and eventFilter() closes
    // the open swipe from there.
    viewport()->installEventFilter(this);
    m_container->installEventFilter(this);

    // A zero timer fires once per turn of the event loop, after pending paints.
    m_buildTimer.setSingleShot(true);
    m_buildTimer.setInterval(0);
    // No card limit is passed, so later slices are bounded by time alone.
    connect(&m_buildTimer, &QTimer::timeout, this, [this] { buildSections(kChunkBudgetMs); });

    m_blink.setDuration(kBlinkMs);
    m_blink.setEasingCurve(QEasingCurve::InOutCubic);
    updateBlinkColors();
    // The card is looked up at every step instead of being captured, because a reload in mid-blink
    // may replace it or leave the id without a card; value() then gives null.
    connect(&m_blink, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_highlightedId) {
            if (SwipeableMemoCard *card = m_cards.value(*m_highlightedId)) {
                card->setBlinkColor(value.value<QColor>());
            }
        }
    });
    // One blink is three passes of the same animation. The counter starts at 3 and each finish
    // lowers it: 2 starts a backward pass, 1 a forward one, 0 stops. An odd count therefore ends
    // on the end colour, after 3 × 400 ms.
    connect(&m_blink, &QAbstractAnimation::finished, this, [this] {
        if (--m_blinkRunsLeft <= 0) {
            return;
        }
        m_blink.setDirection(m_blink.direction() == QAbstractAnimation::Forward
                                 ? QAbstractAnimation::Backward
                                 : QAbstractAnimation::Forward);
        m_blink.start();
    });
}

// The open swipe belongs to a card of the old day, so it is forgotten on a change. Setting the
// same day again keeps it, and the card comes back open after a reload.
void MemoListWidget::setDay(const QDate &day) {
    if (day != m_day) {
        m_day = day;
        m_openSwipeId.reset();
    }
}

void MemoListWidget::setSidePanelAvailable(bool available) {
    // The value is stored as well as pushed: cards already placed get it here, while those still
    // to be built or reused get it from applyCardState(). The two setters below work the same way.
    m_sidePanelAvailable = available;
    for (SwipeableMemoCard *card : std::as_const(m_cards)) {
        card->content()->setSidePanelAvailable(available);
    }
}

void MemoListWidget::setMediaServices(MediaServices *media) {
    m_media = media;
    for (SwipeableMemoCard *card : std::as_const(m_cards)) {
        card->content()->setMediaServices(media);
    }
}

void MemoListWidget::setLinkPreviews(LinkPreviewService *previews) {
    m_linkPreviews = previews;
    for (SwipeableMemoCard *card : std::as_const(m_cards)) {
        card->content()->setLinkPreviews(previews);
    }
}

// The animation holds copies of the palette's colours, so this has to run again whenever the
// palette changes.
void MemoListWidget::updateBlinkColors() {
    m_blink.setStartValue(palette().color(QPalette::WindowText));
    m_blink.setEndValue(palette().color(QPalette::Base));
}

void MemoListWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        // The cards rebuild in the new look or language; the reader stays where they
        // were once the list has laid them out again.
        const int kept = verticalScrollBar()->value();
        QTimer::singleShot(0, this, [this, kept] { verticalScrollBar()->setValue(kept); });
    }
    if (event->type() == QEvent::PaletteChange) {
        updateBlinkColors();
    } else if (event->type() == QEvent::LanguageChange) {
        // The label gets its text when reload() creates it, and a language change does not reload
        // the list, so the text is replaced in place.
        if (auto *empty = m_container->findChild<QLabel *>(QStringLiteral("emptyDayText"))) {
            empty->setText(AppLocalizations::current().memoListEmptyDay());
        }
    }
    QScrollArea::changeEvent(event);
}

// An explicit list wins over the stored day even when it is empty; only an unset one falls back to
// the journal. The event filter applies to both sources.
QList<Memo> MemoListWidget::readMemos() const {
    QList<Memo> memos =
        m_explicitMemos ? *m_explicitMemos : m_commands.journal().getMemosForDate(m_day);
    if (!m_showCalendarEvents) {
        memos.removeIf([](const Memo &memo) { return memo.isEvent(); });
    }
    return memos;
}

void MemoListWidget::reload() {
    m_buildTimer.stop();
    // Take everything out; cards are kept aside for reuse, the rest goes.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        // Cards must leave their section before the sections are deleted below, or they would be
        // destroyed along with their parent.
        it.value()->setParent(nullptr);
        // If the previous build was cut short, unplaced cards are still waiting here and stay. No
        // id is in both maps, since cardForMemo() takes a card out of this one before adding it to
        // m_cards.
        m_spareCards.insert(it.key(), it.value());
    }
    m_cards.clear();
    while (m_column->count() > 0) {
        // takeAt() hands over the layout item but does not delete the widget in it, so the two are
        // released separately.
        QLayoutItem *item = m_column->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    m_column->addStretch(1);

    const QList<Memo> memos = readMemos();
    m_sections = HourSections::group(memos);
    // The cursor goes back to the start together with m_openSection, which would otherwise still
    // point to a section that is about to be deleted.
    m_nextSection = 0;
    m_nextHour = 0;
    m_nextMemo = 0;
    m_openSection = nullptr;
    if (memos.isEmpty()) {
        auto *empty = new QLabel(AppLocalizations::current().memoListEmptyDay(), m_container);
        empty->setObjectName(QStringLiteral("emptyDayText"));
        empty->setAlignment(Qt::AlignHCenter);
        QFont font = empty->font();
        font.setPointSizeF(16);
        empty->setFont(font);
        empty->setForegroundRole(QPalette::PlaceholderText);
        // The gap takes index 0 and the label index 1, which keeps the stretch last.
        m_column->insertSpacing(0, kEmptyTopGap);
        m_column->insertWidget(1, empty);
    }
    if (m_highlightedId) {
        // Every card must exist for the highlighted one to be found.
        buildAll();
    } else {
        buildSections(kFirstBuildBudgetMs, kFirstBuildCards);
    }
    if (isComplete()) {
        dropSpareCards();
    }
}

void MemoListWidget::dropSpareCards() {
    // Later, not now: a reload can start inside an event of one of these cards (a tap
    // on a quoted memo moves the list to another day).
    for (SwipeableMemoCard *card : std::as_const(m_spareCards)) {
        card->deleteLater();
    }
    m_spareCards.clear();
}

// Continues from the cursor without any budget, so cards already placed stay as they are. The
// timer is stopped first because nothing will be left for it to do.
void MemoListWidget::buildAll() {
    m_buildTimer.stop();
    while (!isComplete()) {
        buildNextCard();
    }
    dropSpareCards();
}

// The budget test adds the expected cost of the next card to the time already spent. With a budget
// of 6 ms and an estimate of 2 ms, another card is started at 4 ms (4 + 2 = 6) but not at 5 ms.
void MemoListWidget::buildSections(int budgetMs, int maxCards) {
    QElapsedTimer timer;
    timer.start();
    int cards = 0;
    // A chunk always builds one card, so the list keeps growing however slow cards are.
    while (!isComplete() && cards < maxCards &&
           (cards == 0 || static_cast<double>(timer.nsecsElapsed()) / 1e6 + m_cardCostMs <=
                              static_cast<double>(budgetMs))) {
        const qint64 cardStart = timer.nsecsElapsed();
        buildNextCard();
        ++cards;
        // Showing and laying out the new card now counts against the budget, instead
        // of landing unmeasured on the next frame.
        m_container->layout()->activate();
        const double costMs = static_cast<double>(timer.nsecsElapsed() - cardStart) / 1e6;
        // A moving average: an estimate of 4 ms followed by a card of 8 ms becomes 4 + (8 - 4) ×
        // 0.25 = 5 ms. One slow card thus shifts the estimate without dominating it.
        m_cardCostMs += (costMs - m_cardCostMs) * kCardCostWeight;
    }
    if (!isComplete()) {
        m_buildTimer.start();
    } else {
        m_buildTimer.stop();
        dropSpareCards();
    }
}

// Call only while isComplete() is false. The current section, hour and memo are read by index
// without a check, so this also relies on no section or hour being empty.
void MemoListWidget::buildNextCard() {
    const HourSections::Section &section = m_sections.at(m_nextSection);
    if (!m_openSection) {
        m_openSection = new QWidget(m_container);
        auto *column = new QVBoxLayout(m_openSection);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_column->insertWidget(m_column->count() - 1, m_openSection);
        // A child added to a visible parent stays hidden until shown, and a layout gives hidden
        // widgets no room, so the section must be shown for its cards to be measured.
        m_openSection->show();
    }
    auto *column = static_cast<QVBoxLayout *>(m_openSection->layout());
    const HourSections::Hour &hour = section.at(m_nextHour);
    if (m_nextMemo == 0) {
        column->addLayout(buildHourHeader(hour.hour, m_openSection));
    }
    SwipeableMemoCard *card = cardForMemo(hour.memos.at(m_nextMemo), m_openSection);
    column->addWidget(card);
    card->show();
    // The cursor moves like an odometer: memo, then hour, then section. A section whose hours hold
    // 2 and 1 memos is walked as (0,0), (0,1), (1,0), after which both inner counters are back at
    // 0 for the next section.
    if (++m_nextMemo < hour.memos.size()) {
        return;
    }
    m_nextMemo = 0;
    if (++m_nextHour < section.size()) {
        return;
    }
    m_nextHour = 0;
    // Only the pointer is dropped; the finished section stays in the column, and the next card
    // opens a new one.
    m_openSection = nullptr;
    ++m_nextSection;
}

// The layout is returned without a parent and belongs to the caller until addLayout() takes it.
// The label and line are children of `parent`, so they go when the section does.
QHBoxLayout *MemoListWidget::buildHourHeader(int hour, QWidget *parent) {
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 8, 0, 8);
    header->setSpacing(8);
    // Pads the hour to two digits: 9 gives "09:00".
    auto *label = new QLabel(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), parent);
    label->setObjectName(QStringLiteral("hourHeader"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(14);
    label->setFont(font);
    header->addWidget(label);
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The rule is nothing but a filled background one pixel high; without auto fill the background
    // role would not be painted.
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::PlaceholderText);
    header->addWidget(line, 1, Qt::AlignVCenter);
    return header;
}

SwipeableMemoCard *MemoListWidget::cardForMemo(const Memo &memo, QWidget *parent) {
    // take() gives null when no card with this id was set aside. It also removes the card from the
    // spares, so dropSpareCards() cannot delete one that is in use again.
    SwipeableMemoCard *card = m_spareCards.take(memo.id);
    if (card) {
        card->setParent(parent);
        card->setMemo(memo);
        card->show();
    } else {
        card = new SwipeableMemoCard(memo, m_inDrawer, m_commands, m_security, m_platform, parent);
        MemoCardContent *content = card->content();
        content->setNavigationEnabled(!m_inDrawer);
        // Signals are connected only when a card is created. A reused card keeps its connections,
        // and connecting it again would deliver each signal twice.
        connect(card, &SwipeableMemoCard::quoteRequested, this, &MemoListWidget::quoteRequested);
        connect(card, &SwipeableMemoCard::editRequested, this, &MemoListWidget::editRequested);
        connect(card, &SwipeableMemoCard::deleteRequested, this, &MemoListWidget::deleteMemo);
        connect(card, &SwipeableMemoCard::tapped, this, &MemoListWidget::closeAllSwipes);
        // Keeps at most one swipe open by closing the others. The id is remembered so that
        // applyCardState() can open the same card again after a reload.
        connect(card, &SwipeableMemoCard::swipeOpened, this, [this](const QString &id) {
            m_openSwipeId = id;
            for (SwipeableMemoCard *other : std::as_const(m_cards)) {
                other->setSwipeOpen(other->memo().id == id);
            }
        });
        connect(card, &SwipeableMemoCard::swipeClosed, this, [this](const QString &id) {
            // If B opens while A is open, the id already names B, and a close reported late by A
            // must not erase it.
            if (m_openSwipeId == id) {
                m_openSwipeId.reset();
            }
        });
        connect(content, &MemoCardContent::quoteNavigateRequested, this,
                &MemoListWidget::quoteNavigateRequested);
        connect(content, &MemoCardContent::openMediaRequested, this,
                &MemoListWidget::openMediaRequested);
        connect(content, &MemoCardContent::hashtagActivated, this,
                &MemoListWidget::hashtagActivated);
    }
    m_cards.insert(memo.id, card);
    applyCardState(card);
    return card;
}

// Brings a new or reused card in line with the list's present state, so changes made while it was
// unbuilt or set aside are not lost.
void MemoListWidget::applyCardState(SwipeableMemoCard *card) {
    const QString &id = card->memo().id;
    card->setEditable(m_editEnabled && !m_inDrawer);
    card->content()->setSidePanelAvailable(m_sidePanelAvailable);
    card->content()->setMediaServices(m_media);
    card->content()->setLinkPreviews(m_linkPreviews);
    card->setSwipeOpen(m_openSwipeId == id);
    card->setCloseGeneration(m_closeGeneration);
    // A highlighted card placed in mid-blink takes the animation's current colour and joins at
    // that step. The others are cleared, as a reused card may still carry a colour from an earlier
    // highlight.
    card->setBlinkColor(m_highlightedId == id
                            ? std::optional<QColor>(m_blink.currentValue().value<QColor>())
                            : std::nullopt);
}

bool MemoListWidget::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == viewport() || watched == m_container) &&
        event->type() == QEvent::MouseButtonRelease) {
        closeAllSwipes();
    }
    // The release is only observed here; the base class still decides what happens to it.
    return QScrollArea::eventFilter(watched, event);
}

void MemoListWidget::closeAllSwipes() {
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    m_openSwipeId.reset();
    // The number rises on every call, even when no swipe is recorded as open, so cards receive a
    // new value each time. Cards placed later get the latest one from applyCardState().
    ++m_closeGeneration;
    for (SwipeableMemoCard *card : std::as_const(m_cards)) {
        card->setSwipeOpen(false);
        card->setCloseGeneration(m_closeGeneration);
    }
}

void MemoListWidget::deleteMemo(const Memo &memo) {
    const QString id = memo.id;
    if (!memo.recurrenceGroupId) {
        if (memo.calendarEventId) {
            deleteEventThen(
                *memo.calendarEventId,
                [&commands = m_commands, memo] { return commands.deleteMemo(memo); }, id);
        } else {
            // Only this path, with neither a series nor a calendar event, passes the memo on as
            // undoable.
            finishDeletion(m_commands.deleteMemo(memo), id, memo);
        }
        return;
    }
    switch (RecurringDeleteDialog::ask(this)) {
        case RecurringDeleteDialog::Choice::cancel:
            return;
        case RecurringDeleteDialog::Choice::thisAndFuture:
            // The series stays in Google Calendar.
            finishDeletion(m_recurrence.deleteFutureRecurring(memo), id);
            return;
        case RecurringDeleteDialog::Choice::thisOnly:
            break;
    }
    // An occurrence created here carries the whole series' event id: deleting that event
    // would end the series in Google, and the next import would remove every other
    // occurrence. Only an event of its own (an imported instance) is deleted with it.
    const auto all = m_commands.journal().getAllMemos();
    // With three occurrences sharing one event id, deleting the first finds two others and leaves
    // the event alone; for the last one left there is no match, and the event goes too. Two unset
    // ids also compare equal, but the calendarEventId test below makes that irrelevant.
    const bool sharesSeriesEvent =
        std::any_of(all.cbegin(), all.cend(), [&memo](const Memo &other) {
            return other.id != memo.id && other.calendarEventId == memo.calendarEventId &&
                   other.recurrenceGroupId == memo.recurrenceGroupId;
        });
    if (memo.calendarEventId && !sharesSeriesEvent) {
        deleteEventThen(
            *memo.calendarEventId,
            [&commands = m_commands, memo] { return commands.deleteMemo(memo); }, id);
        return;
    }
    finishDeletion(m_recurrence.deleteThisOnly(memo), id);
}

void MemoListWidget::deleteEventThen(const QString &eventId,
                                     std::function<QFuture<void>()> deletion,
                                     const QString &memoId) {
    // The deletion arrives as a function, not as a running future, so the memo is not touched
    // before the calendar has answered. Without a calendar it starts at once.
    if (m_calendar == nullptr) {
        finishDeletion(deletion(), memoId);
        return;
    }
    whenFinished(m_calendar->deleteEvent(eventId), this,
                 [this, deletion, memoId](QFuture<bool>) { finishDeletion(deletion(), memoId); });
}

void MemoListWidget::finishDeletion(QFuture<void> deletion, const QString &memoId,
                                    const std::optional<Memo> &undoable) {
    whenFinished(deletion, this, [this, memoId, undoable](QFuture<void> f) {
        try {
            // The future is already finished, so this does not block; it rethrows an exception
            // stored by the deletion.
            f.waitForFinished();
        } catch (const std::exception &e) {
            // The store has undone what failed, so the list shows it as it is.
            qWarning("[MemoList] deleting memo %s failed: %s", qPrintable(memoId), e.what());
            reload();
            Q_EMIT noticeRequested(AppLocalizations::current().memoDeleteFailed());
            return;
        }
        // The list is brought up to date before the signals go out, so a receiver that looks at it
        // no longer finds the old cards.
        m_openSwipeId.reset();
        reload();
        Q_EMIT memoDeleted(memoId);
        if (undoable) {
            Q_EMIT memoDeletedUndoably(*undoable);
        }
    });
}

// Repeating the same id does not blink again; clearing it first does. The sequence A, A, none, A
// blinks twice. An empty id stops the same way but leaves the last blinked id in place.
void MemoListWidget::setHighlightedMemoId(const std::optional<QString> &memoId) {
    const std::optional<QString> previous = m_highlightedId;
    m_highlightedId = memoId;
    if (previous && previous != memoId) {
        if (SwipeableMemoCard *card = m_cards.value(*previous)) {
            card->setBlinkColor(std::nullopt);
        }
    }
    if (!memoId || memoId->isEmpty() || memoId == m_lastBlinkedId) {
        if (!memoId) {
            m_lastBlinkedId.reset();
        }
        return;
    }
    m_lastBlinkedId = memoId;
    // The target may lie in a section that has not been built yet.
    buildAll();
    QTimer::singleShot(0, this, [this] { scrollToHighlighted(); });
    startBlink();
}

void MemoListWidget::scrollToHighlighted() {
    // This runs one turn after the request, so the highlight may have been cleared or its memo may
    // have gone; both are checked afresh.
    if (!m_highlightedId) {
        return;
    }
    SwipeableMemoCard *card = m_cards.value(*m_highlightedId);
    if (!card) {
        return;
    }
    // The cards were just built: settle their layout and let the scroll area take the
    // new height, so that the target is not clamped to the old end of the list.
    m_container->layout()->activate();
    QCoreApplication::sendPostedEvents(viewport(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(m_container, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    const int top = card->mapTo(m_container, QPoint(0, 0)).y();
    // Places the card so that 30 % of the free height lies above it. With the card's top at 1000,
    // a viewport of 600 and a card height of 100, the target is 1000 - 500 × 0.3 = 850.
    const int target = int(top - (viewport()->height() - card->height()) * kScrollAlignment);
    auto *animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Without a start value the animation sets off from the current scroll position. Clamping
    // handles cards near the ends: a top of 100 in the same viewport gives -50, which becomes 0.
    animation->setEndValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MemoListWidget::startBlink() {
    // A blink may still be running, perhaps backward, so it is stopped and turned forward before
    // the pass counter is set anew.
    m_blink.stop();
    m_blink.setDirection(QAbstractAnimation::Forward);
    m_blinkRunsLeft = 3;
    m_blink.start();
}
