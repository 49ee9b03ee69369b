#pragma once

#include "core/calendar/recurrence_service.h"
#include "core/journal/memo.h"
#include "ui/media/side_panel_content.h"
#include "ui/memo_list/hour_sections.h"

#include <QDate>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <limits>
#include <optional>

class GoogleCalendarService;
class LinkPreviewService;
class MediaServices;
class MemoCommands;
class PlatformPlugins;
class QHBoxLayout;
class QVBoxLayout;
class SecurityService;
class SwipeableMemoCard;

// The memos of one day as cards under hour headers. The list reads the day from
// storage on every reload and keeps no memos of its own beyond the cards it shows.
// Sections are built a few at a time between frames, so a long day paints at once and
// the rest arrives while the user looks at the top.
class MemoListWidget : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kBlinkMs = 400;

    // Memos are deleted through `commands`, and the cards reveal secured content through
    // `security`; the application owns both.
    MemoListWidget(MemoCommands &commands, SecurityService &security, PlatformPlugins &platform,
                   QWidget *parent = nullptr);

    // Inputs; call reload() after changing them (setHighlightedMemoId acts at once).
    void setDay(const QDate &day);
    QDate day() const { return m_day; }
    // An explicit list shown instead of the day read from storage (timeline drawer).
    void setMemos(const std::optional<QList<Memo>> &memos) { m_explicitMemos = memos; }
    void setShowCalendarEvents(bool show) { m_showCalendarEvents = show; }
    // In the drawer cards neither swipe nor open a menu, and their content does not
    // navigate.
    void setInDrawer(bool inDrawer) { m_inDrawer = inDrawer; }
    void setEditEnabled(bool enabled) { m_editEnabled = enabled; }
    void setSidePanelAvailable(bool available);
    // Lent to every card for its inline media; owned by the host.
    void setMediaServices(MediaServices *media);
    // Lent to every card for its link cards; owned by the application.
    void setLinkPreviews(LinkPreviewService *previews);
    void setHighlightedMemoId(const std::optional<QString> &memoId);
    // The calendar that event memos are deleted from along with their memo; none leaves
    // the calendar alone.
    void setCalendar(GoogleCalendarService *calendar) { m_calendar = calendar; }

    void reload();

    SwipeableMemoCard *cardFor(const QString &memoId) const { return m_cards.value(memoId); }
    QList<SwipeableMemoCard *> cards() const { return m_cards.values(); }
    std::optional<QString> openSwipeId() const { return m_openSwipeId; }
    int sectionCount() const { return int(m_sections.size()); }
    // True once every section of the current day has been built.
    bool isComplete() const { return m_nextSection >= m_sections.size(); }

Q_SIGNALS:
    void quoteRequested(const Memo &memo);
    void editRequested(const Memo &memo);
    void quoteNavigateRequested(const DateTime &date, const QString &memoId);
    void openMediaRequested(const SidePanelContent &content);
    void hashtagActivated(const QString &tag);
    void memoDeleted(const QString &memoId);
    // After memoDeleted, for a memo that can be brought back with Undo.
    void memoDeletedUndoably(const Memo &memo);
    // A failure the user should hear of, as a short notice.
    void noticeRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<Memo> readMemos() const;
    // Builds cards until `budgetMs` have passed or `maxCards` cards were made (at least
    // one), then schedules the rest for the next turn of the event loop.
    void buildSections(int budgetMs, int maxCards = std::numeric_limits<int>::max());
    void buildAll();
    void dropSpareCards();
    // Adds the next card, opening its section and hour header when it is the first.
    void buildNextCard();
    QHBoxLayout *buildHourHeader(int hour, QWidget *parent);
    SwipeableMemoCard *cardForMemo(const Memo &memo, QWidget *parent);
    void applyCardState(SwipeableMemoCard *card);
    void closeAllSwipes();
    void deleteMemo(const Memo &memo);
    // Deletes the Google event first when there is a calendar; its answer changes
    // nothing of what follows.
    void deleteEventThen(const QString &eventId, std::function<QFuture<void>()> deletion,
                         const QString &memoId);
    // `undoable`: the deleted memo, when the user may bring it back (not an event's).
    void finishDeletion(QFuture<void> deletion, const QString &memoId,
                        const std::optional<Memo> &undoable = std::nullopt);
    void scrollToHighlighted();
    void startBlink();
    void updateBlinkColors();

    PlatformPlugins &m_platform;

    QDate m_day;
    std::optional<QList<Memo>> m_explicitMemos;
    bool m_showCalendarEvents = true;
    bool m_inDrawer = false;
    bool m_editEnabled = true;
    bool m_sidePanelAvailable = false;
    MediaServices *m_media = nullptr;
    LinkPreviewService *m_linkPreviews = nullptr;
    std::optional<QString> m_highlightedId;
    std::optional<QString> m_lastBlinkedId;

    std::optional<QString> m_openSwipeId;
    int m_closeGeneration = 0;

    QWidget *m_container;
    GoogleCalendarService *m_calendar = nullptr;
    MemoCommands &m_commands;
    SecurityService &m_security;
    RecurrenceService m_recurrence;
    QVBoxLayout *m_column;
    QList<HourSections::Section> m_sections;
    // Where building stands: the next card is memo m_nextMemo of hour m_nextHour of
    // section m_nextSection, going into m_openSection once that exists.
    qsizetype m_nextSection = 0;
    // What building and laying out one card has cost lately, in milliseconds.
    double m_cardCostMs = 0;
    qsizetype m_nextHour = 0;
    qsizetype m_nextMemo = 0;
    QWidget *m_openSection = nullptr;
    QTimer m_buildTimer;
    QHash<QString, SwipeableMemoCard *> m_cards;
    // Cards of the previous reload not yet placed again; reused by memo id so what
    // the user revealed on a card survives a reload.
    QHash<QString, SwipeableMemoCard *> m_spareCards;

    QVariantAnimation m_blink;
    int m_blinkRunsLeft = 0;
};
