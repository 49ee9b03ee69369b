/*
 * Keeps the calendar's page, format and selection state and pushes it into the grid and header.
 * The focused day decides which week or month is shown, while the selected day is the host's: a
 * pick is only reported, and takes effect when the host calls setSelectedDate(). A change first
 * sets the format and focus, then runs updateGrid(), then places or fades the highlight, because
 * the highlight needs the cells of the new page. Header buttons and the overflow menu offer
 * overlapping actions, divided by window width and space tier.
 */
#include "ui/calendar/calendar_widget.h"

#include "core/journal/hive_service.h"
#include "core/journal/memo_change_notifier.h"
#include "core/l10n/app_localizations.h"
#include "ui/calendar/calendar_grid.h"
#include "ui/common/line_icons.h"
#include "ui/common/theme_notifier.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonIconSize = 20;

// The object name is also what visibleHeaderButtons() reports.
QToolButton *headerButton(QWidget *parent, const QString &name) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Qt numbers days from Monday = 1 to Sunday = 7, so the remainder is the days since Sunday.
// Wednesday 2020-01-01 gives 3 and so 2019-12-29; a Sunday gives 0 and is returned unchanged. The
// result may lie before kFirstDay.
QDate sundayOnOrBefore(QDate day) {
    return day.addDays(-(day.dayOfWeek() % 7));
}

}  // namespace

// The selected date is kept as given, but the focus is clamped, so the first page always touches
// the supported range.
CalendarWidget::CalendarWidget(HiveService &journal, AppSettings &settings,
                               const QDate &selectedDate, SpaceTier tier, QWidget *parent)
    : QWidget(parent),
      m_journal(journal),
      m_appSettings(settings),
      m_selected(selectedDate),
      m_focused(std::clamp(selectedDate, kFirstDay, kLastDay)),
      m_tier(tier),
      m_title(new QLabel(this)),
      m_previous(headerButton(this, QStringLiteral("previousPageButton"))),
      m_next(headerButton(this, QStringLiteral("nextPageButton"))),
      m_search(headerButton(this, QStringLiteral("searchButton"))),
      m_refresh(headerButton(this, QStringLiteral("refreshButton"))),
      m_settings(headerButton(this, QStringLiteral("settingsButton"))),
      m_theme(headerButton(this, QStringLiteral("themeButton"))),
      m_formatButton(headerButton(this, QStringLiteral("formatButton"))),
      m_more(headerButton(this, QStringLiteral("moreButton"))),
      m_menu(new QMenu(this)),
      m_grid(new CalendarGrid(kFirstDay, kLastDay, this)) {
    setObjectName(QStringLiteral("calendarWidget"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 0);
    column->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    m_title->setObjectName(QStringLiteral("monthTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(13.5);  // 18 logical pixels
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    header->addWidget(m_title);
    header->addSpacing(4);
    header->addWidget(m_previous);
    header->addWidget(m_next);
    header->addStretch();
    for (QToolButton *button : {m_search, m_refresh, m_settings, m_theme, m_formatButton, m_more}) {
        header->addWidget(button);
    }
    column->addLayout(header);
    column->addWidget(m_grid);

    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(m_menu);
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_menu->setObjectName(QStringLiteral("calendarMenu"));

    connect(m_previous, &QToolButton::clicked, this, [this] { changePage(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { changePage(1); });
    connect(m_search, &QToolButton::clicked, this, &CalendarWidget::searchRequested);
    connect(m_refresh, &QToolButton::clicked, this, &CalendarWidget::refreshRequested);
    connect(m_settings, &QToolButton::clicked, this, &CalendarWidget::settingsRequested);
    connect(m_theme, &QToolButton::clicked, this, [this] { toggleTheme(m_appSettings); });
    connect(m_formatButton, &QToolButton::clicked, this, &CalendarWidget::toggleFormat);
    // Connected to the menu, not to single actions, because rebuildMenu() replaces the actions.
    // The strings must match those set there.
    connect(m_menu, &QMenu::triggered, this, [this](QAction *action) {
        const QString value = action->data().toString();
        if (value == u"refresh") {
            Q_EMIT refreshRequested();
        } else if (value == u"settings") {
            Q_EMIT settingsRequested();
        } else if (value == u"theme") {
            toggleTheme(m_appSettings);
        } else if (value == u"calendarToggle") {
            toggleFormat();
        }
    });
    connect(m_grid, &CalendarGrid::dayPicked, this, &CalendarWidget::onDayPicked);
    // Marks follow every change of the memos, from this window or from a peer.
    connect(&m_journal.memoChanges(), &MemoChangeNotifier::memoChanged, this,
            &CalendarWidget::updateMarks);
    connect(&m_journal.memoChanges(), &MemoChangeNotifier::memosChanged, this,
            &CalendarWidget::updateMarks);
    connect(&m_journal.memoChanges(), &MemoChangeNotifier::memosReset, this,
            &CalendarWidget::updateMarks);
    connect(m_grid, &CalendarGrid::pageRequested, this, [this](int delta) { changePage(delta); });
    // Icons are painted in a fixed colour, and the theme entry shows the opposite of the current
    // mode, so both sets must be made again.
    connect(&themeNotifier(), &ThemeNotifier::changed, this, [this] {
        restyle();
        rebuildMenu();
    });

    restyle();
    buildHeaderButtons();
    updateGrid();
    m_grid->placeHighlight(false);
}

// Also called from updateGrid(), since the format button's icon and tooltip depend on m_format.
void CalendarWidget::restyle() {
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor color = palette().color(QPalette::WindowText);
    auto set = [&](QToolButton *button, LineIcons::Kind kind, const QString &tip) {
        button->setIcon(LineIcons::icon(kind, kButtonIconSize, color));
        button->setToolTip(tip);
    };
    set(m_previous, LineIcons::Kind::back, QString());
    // The next arrow is the back arrow mirrored horizontally.
    m_next->setIcon(LineIcons::icon(LineIcons::Kind::back, kButtonIconSize, color)
                        .pixmap(kButtonIconSize, kButtonIconSize)
                        .transformed(QTransform().scale(-1, 1)));
    set(m_search, LineIcons::Kind::search, texts.calendarSearch());
    set(m_refresh, LineIcons::Kind::refresh, texts.calendarRefresh());
    set(m_settings, LineIcons::Kind::settings, texts.calendarSettings());
    const bool dark = isDarkMode();
    set(m_theme, dark ? LineIcons::Kind::sun : LineIcons::Kind::moon,
        dark ? texts.calendarLightMode() : texts.calendarDarkMode());
    set(m_formatButton,
        m_format == Format::week ? LineIcons::Kind::expandDown : LineIcons::Kind::expandUp,
        m_format == Format::week ? texts.calendarMonthView() : texts.calendarWeekView());
    set(m_more, LineIcons::Kind::more, texts.calendarMoreActions());
}

void CalendarWidget::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        restyle();
        rebuildMenu();
    }
}

// Small tiers keep a button row at any width, but only with search and refresh. The roomy tiers
// need kWideWindow: comfortable at 399 shows search and the overflow button, at 400 search,
// refresh, theme and, if available, settings. Only spacious adds the format button.
void CalendarWidget::buildHeaderButtons() {
    const QWidget *window = this->window();
    const bool wide = window->width() >= kWideWindow;
    const bool small = m_tier == SpaceTier::minimal || m_tier == SpaceTier::compact;
    const bool row = wide || small;
    const bool roomy = m_tier == SpaceTier::comfortable || m_tier == SpaceTier::spacious;
    m_search->setVisible(true);
    m_refresh->setVisible(row);
    m_settings->setVisible(row && roomy && m_settingsAvailable);
    m_theme->setVisible(row && roomy);
    m_formatButton->setVisible(row && m_tier == SpaceTier::spacious);
    m_more->setVisible(!row);
    rebuildMenu();
}

void CalendarWidget::rebuildMenu() {
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor color = palette().color(QPalette::WindowText);
    m_menu->clear();
    auto add = [&](const QString &text, const QString &value, LineIcons::Kind kind) {
        QAction *action = m_menu->addAction(LineIcons::icon(kind, kMenuIconSize, color), text);
        action->setData(value);
    };
    add(texts.calendarRefresh(), QStringLiteral("refresh"), LineIcons::Kind::refresh);
    if (m_settingsAvailable) {
        add(texts.calendarSettings(), QStringLiteral("settings"), LineIcons::Kind::settings);
    }
    const bool dark = isDarkMode();
    add(dark ? texts.calendarLightMode() : texts.calendarDarkMode(), QStringLiteral("theme"),
        dark ? LineIcons::Kind::sun : LineIcons::Kind::moon);
    // The month format belongs to the spacious tier, so other tiers get no entry for it. The text
    // names the format to switch to.
    if (m_tier == SpaceTier::spacious) {
        add(m_format == Format::month ? texts.calendarWeekView() : texts.calendarMonthView(),
            QStringLiteral("calendarToggle"),
            m_format == Format::month ? LineIcons::Kind::expandUp : LineIcons::Kind::expandDown);
    }
}

QStringList CalendarWidget::visibleHeaderButtons() const {
    QStringList names;
    for (const QToolButton *button :
         {m_search, m_refresh, m_settings, m_theme, m_formatButton, m_more}) {
        // isHidden() looks at the button's own flag, so the answer is right even before the window
        // is shown; isVisible() would be false then.
        if (!button->isHidden()) {
            names << button->objectName();
        }
    }
    return names;
}

void CalendarWidget::setSettingsAvailable(bool available) {
    m_settingsAvailable = available;
    buildHeaderButtons();
}

QString CalendarWidget::monthYearText() const {
    // English month names in every language.
    return QLocale(QLocale::English).monthName(m_focused.month()) + u' ' +
           QString::number(m_focused.year()).rightJustified(4, u'0');
}

// A week may span two months: with the focus on 2020-01-29 it runs from January 26 to February 1,
// and all seven days count. In the month format, days of neighbouring months do not count, even
// where the grid draws them.
bool CalendarWidget::isDateVisible(const QDate &date) const {
    if (m_format == Format::week) {
        const QDate sunday = sundayOnOrBefore(m_focused);
        return date >= sunday && date <= sunday.addDays(6);
    }
    return date.year() == m_focused.year() && date.month() == m_focused.month();
}

bool CalendarWidget::isSelectedDateInCurrentMonth() const {
    return m_selected.year() == m_focused.year() && m_selected.month() == m_focused.month();
}

// Reads the span from the grid, so it must run after setPage(). The empty check is needed because
// first() and last() require a non-empty list.
void CalendarWidget::updateMarks() {
    const QList<QDate> days = m_grid->days();
    m_grid->setMarkedDays(days.isEmpty() ? QSet<QDate>()
                                         : m_journal.daysWithMemos(days.first(), days.last()));
}

// Both tests are needed. With the focus on 2020-01-29, a selected February 1 is on the strip but
// in another month, so it gets no highlight.
bool CalendarWidget::isHighlightShown() const {
    // The highlight follows the selected day's cell; a week strip moved away from it
    // has no such cell, whatever month the week lies in.
    return isSelectedDateInCurrentMonth() && isDateVisible(m_selected);
}

// Paging back from the week of 2020-01-05 asks for 2019-12-29; the clamp gives 2020-01-01, which
// is still in that week.
void CalendarWidget::setFocusedDay(const QDate &day) {
    m_focused = std::clamp(day, kFirstDay, kLastDay);
}

// Leaves the highlight's position and opacity alone; callers must follow up with placeHighlight()
// or updateSelectedSize().
void CalendarWidget::updateGrid() {
    m_title->setText(monthYearText());
    m_grid->setPage(m_format == Format::month, m_focused, m_selected, isHighlightShown());
    updateMarks();
    m_previous->setEnabled(canChangePage(-1));
    m_next->setEnabled(canChangePage(1));
    restyle();
}

// When the selected day has no highlight, the rectangle stays where it is and only fades out.
void CalendarWidget::updateSelectedSize() {
    if (isHighlightShown()) {
        m_grid->placeHighlight(true);
        m_grid->fadeHighlight(1);
    } else {
        m_grid->fadeHighlight(0);
    }
}

// Going to the week format moves the focus to the selected day, so the strip shows its week. Going
// to the month format keeps the focus and opens the month around it. The highlight jumps to its
// cell first, as sliding between two layouts would make no sense.
void CalendarWidget::toggleFormat() {
    if (m_format == Format::week) {
        m_format = Format::month;
    } else {
        m_format = Format::week;
        setFocusedDay(m_selected);
    }
    updateGrid();
    rebuildMenu();
    m_grid->placeHighlight(false);
    updateSelectedSize();
}

// A page is allowed when at least one of its days is in range. From the week of 2020-01-05 one
// step back ends on 2020-01-04 and is accepted; the next ends on 2019-12-28 and is refused.
bool CalendarWidget::canChangePage(int delta) const {
    if (m_format == Format::week) {
        const QDate sunday = sundayOnOrBefore(m_focused).addDays(7 * delta);
        return sunday <= kLastDay && sunday.addDays(6) >= kFirstDay;
    }
    // Counting from the first of the month keeps addMonths() from shortening the day, as it would
    // from January 31 to February.
    const QDate first = QDate(m_focused.year(), m_focused.month(), 1).addMonths(delta);
    return first <= kLastDay && first.addMonths(1).addDays(-1) >= kFirstDay;
}

// Moves only the focus, to the new week's Sunday or the first of the new month; the selected date
// stays.
bool CalendarWidget::changePage(int delta) {
    if (delta == 0 || !canChangePage(delta)) {
        return false;
    }
    if (m_format == Format::week) {
        setFocusedDay(sundayOnOrBefore(m_focused).addDays(7 * delta));
    } else {
        setFocusedDay(QDate(m_focused.year(), m_focused.month(), 1).addMonths(delta));
    }
    updateGrid();
    // The highlight fades out while the page moves and back in at its new place.
    m_grid->fadeHighlight(0);
    // The callback reads the state when it fires, so after several quick turns each one places the
    // highlight for the latest page. Passing this as context drops the call if the widget is
    // destroyed first.
    QTimer::singleShot(kRefadeMs, this, [this] {
        m_grid->placeHighlight(false);
        updateSelectedSize();
    });
    return true;
}

// m_selected is not touched here. The focus is set before the signal, so a host that calls
// setSelectedDate() from its slot already finds it updated.
void CalendarWidget::onDayPicked(const QDate &day) {
    // The page never moves on a pick; a day of a neighbouring month keeps the focus
    // where it is, so it gets no highlight.
    if (day.year() == m_focused.year() && day.month() == m_focused.month()) {
        m_focused = day;
    }
    Q_EMIT dateSelected(day);
}

// toggleFormat() does not check the tier, so a month page outside the spacious tier is folded back
// to a week here.
void CalendarWidget::setSelectedDate(const QDate &date) {
    if (m_tier != SpaceTier::spacious && m_format == Format::month) {
        m_format = Format::week;
        setFocusedDay(date);
    }
    // Passing the same date again does not pull back a page the user has turned away from. A new
    // date moves the focus only when it is not on the page.
    if (date != m_selected) {
        m_selected = date;
        if (!isDateVisible(date)) {
            setFocusedDay(date);
        }
    }
    updateGrid();
    rebuildMenu();
    updateSelectedSize();
}

// Returning to spacious does not restore the month format.
void CalendarWidget::setSpaceTier(SpaceTier tier) {
    if (tier == m_tier) {
        return;
    }
    m_tier = tier;
    buildHeaderButtons();
    if (m_tier != SpaceTier::spacious && m_format == Format::month) {
        m_format = Format::week;
        setFocusedDay(m_selected);
        updateGrid();
        rebuildMenu();
        m_grid->placeHighlight(false);
        updateSelectedSize();
    }
}

void CalendarWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    QWidget *window = this->window();
    // The widget may have been moved to another window since it was last shown, so the resize
    // filter moves along. m_watchedWindow is a QPointer and turns null if the old window is gone.
    if (window != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = window;
        window->installEventFilter(this);
    }
    buildHeaderButtons();
    m_grid->placeHighlight(false);
}

// A resize can cross kWideWindow and shifts the cells, so the highlight is placed without sliding.
// The event is not consumed.
bool CalendarWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        buildHeaderButtons();
        m_grid->placeHighlight(false);
    }
    return QWidget::eventFilter(watched, event);
}
