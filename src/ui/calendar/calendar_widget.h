#pragma once

#include "ui/common/space_tier.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class AppSettings;
class CalendarGrid;
class HiveService;
class QLabel;
class QMenu;
class QToolButton;

// The date picker at the top of the home screen: a one-week strip or a whole month
// (weeks from Sunday, 2020-01-01 to 2030-12-31), the English month title, and the
// header buttons for search, sync refresh, settings, the light/dark switch and the
// format. The host passes the selected date and the space tier in and receives picks
// and requests through signals.
class CalendarWidget : public QWidget {
    Q_OBJECT

public:
    enum class Format { week, month };

    static inline const QDate kFirstDay{2020, 1, 1};
    static inline const QDate kLastDay{2030, 12, 31};
    // Below this window width the comfortable and spacious tiers fold their buttons
    // into the overflow menu.
    static constexpr int kWideWindow = 400;
    static constexpr int kRefadeMs = 350;
    static constexpr int kMenuIconSize = 20;

    // Marks the days that have memos in `journal`; its theme button stores the new look in
    // `settings`.
    CalendarWidget(HiveService &journal, AppSettings &settings, const QDate &selectedDate,
                   SpaceTier tier, QWidget *parent = nullptr);

    QDate selectedDate() const { return m_selected; }
    // The host's selected date; brings it into view when it is not visible.
    void setSelectedDate(const QDate &date);
    SpaceTier spaceTier() const { return m_tier; }
    // Leaving `spacious` in the month format switches to the week format.
    void setSpaceTier(SpaceTier tier);
    // Whether the settings button and menu entry are offered; off until the host has a
    // settings screen to open.
    void setSettingsAvailable(bool available);

    Format format() const { return m_format; }
    void toggleFormat();
    QDate focusedDay() const { return m_focused; }

    // One page forwards or backwards; false when the page would lie outside the range.
    bool changePage(int delta);
    bool canChangePage(int delta) const;

    bool isDateVisible(const QDate &date) const;
    bool isSelectedDateInCurrentMonth() const;
    // Whether the highlight draws the selected day: it lies in the focused month and
    // on the page shown.
    bool isHighlightShown() const;
    // Marks the days of the page that have memos.
    void updateMarks();
    QString monthYearText() const;

    // Object names of the header's visible buttons, left to right.
    QStringList visibleHeaderButtons() const;
    QMenu *overflowMenu() const { return m_menu; }
    CalendarGrid *grid() const { return m_grid; }

Q_SIGNALS:
    void dateSelected(const QDate &date);
    void searchRequested();
    void refreshRequested();
    void settingsRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onDayPicked(const QDate &day);
    void updateGrid();
    void updateSelectedSize();
    void buildHeaderButtons();
    void rebuildMenu();
    void restyle();
    void setFocusedDay(const QDate &day);

    HiveService &m_journal;
    AppSettings &m_appSettings;
    QDate m_selected;
    QDate m_focused;
    SpaceTier m_tier;
    Format m_format = Format::week;
    bool m_settingsAvailable = false;
    QPointer<QWidget> m_watchedWindow;

    QLabel *m_title;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_search;
    QToolButton *m_refresh;
    QToolButton *m_settings;
    QToolButton *m_theme;
    QToolButton *m_formatButton;
    QToolButton *m_more;
    QMenu *m_menu;
    CalendarGrid *m_grid;
};
