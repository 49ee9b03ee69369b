/*
 * Lays out a title bar, a rail of checkable buttons, a stack of panels and a version footer, and
 * keeps rail and stack in step. A section is a plain index shared by the Section enum, the icon,
 * name and label arrays, the button ids and the stack's pages, so all of them must keep one order.
 * A rail click passes its id to selectSection(), which callers can also use directly. Texts and
 * icons are set by retranslate() and restyle(), once at the end of construction and again on
 * language or palette changes.
 */
#include "ui/settings/options_screen.h"

#include "core/platform/platform_plugins.h"

#include "core/l10n/app_localizations.h"
#include "ui/common/line_icons.h"
#include "ui/settings/account_panel.h"
#include "ui/settings/info_panel.h"
#include "ui/settings/media_panel.h"
#include "ui/settings/more_panel.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int kBackIconSize = 20;
constexpr int kRailIconSize = 24;

// Indexed by Section: kRailIcons.at(2) is the image icon for media. The array's size comes from
// kSectionCount, but its order is not checked, so a reordered enum needs the same change here, in
// sectionNames() and in the labels of retranslate().
constexpr std::array<LineIcons::Kind, OptionsScreen::kSectionCount> kRailIcons = {
    LineIcons::Kind::person, LineIcons::Kind::refresh, LineIcons::Kind::image,
    LineIcons::Kind::more, LineIcons::Kind::info};

// Fixed identifiers, not shown texts: they form the rail buttons' object names, such as
// "rail_sync", and are what sectionNamed() accepts, so they do not change with the language.
const std::array<QString, OptionsScreen::kSectionCount> &sectionNames() {
    static const std::array<QString, OptionsScreen::kSectionCount> names = {
        QStringLiteral("account"), QStringLiteral("sync"), QStringLiteral("media"),
        QStringLiteral("more"), QStringLiteral("info")};
    return names;
}

QFrame *line(QFrame::Shape shape, QWidget *parent) {
    auto *divider = new QFrame(parent);
    divider->setFrameShape(shape);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    return divider;
}

// The sync section's stand-in when no sync panel is plugged in.
QWidget *emptySyncPanel(QLabel *title) {
    // Built without a parent, since the stack takes the panel over when it is added. The title's
    // text is not set here: the caller keeps the label in m_syncTitle, and retranslate() fills it.
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setObjectName(QStringLiteral("sectionHeader"));
    title->setParent(panel);
    column->addWidget(title);
    column->addStretch(1);
    return panel;
}

}  // namespace

OptionsScreen::OptionsScreen(AppSettings &settings, CalendarSession &calendar,
                             AppleSignInService &apple, SecurityService &security,
                             PlatformPlugins &platform, const PathService &tree, QWidget *syncPanel,
                             QWidget *parent)
    : QWidget(parent),
      m_back(new QToolButton(this)),
      m_title(new QLabel(this)),
      m_footer(new QLabel(this)),
      m_rail(new QButtonGroup(this)),
      m_panels(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("optionsScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(8, 8, 8, 8);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(kBackIconSize, kBackIconSize));
    connect(m_back, &QToolButton::clicked, this, &OptionsScreen::dismissed);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    titleBar->addWidget(m_back);
    titleBar->addWidget(m_title, 1);
    column->addLayout(titleBar);
    column->addWidget(line(QFrame::HLine, this));

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    auto *rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("sectionRail"));
    rail->setFixedWidth(kRailWidth);
    auto *entries = new QVBoxLayout(rail);
    entries->setContentsMargins(6, 8, 6, 8);
    entries->setSpacing(4);
    // The button id is the section index, so idClicked delivers exactly what selectSection()
    // expects. m_entries holds the same buttons in the same order for access by index.
    for (int i = 0; i < kSectionCount; ++i) {
        auto *entry = new QToolButton(rail);
        entry->setObjectName(QStringLiteral("rail_") + sectionNames().at(i));
        entry->setCheckable(true);
        entry->setAutoRaise(true);
        entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        entry->setIconSize(QSize(kRailIconSize, kRailIconSize));
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        entry->setCursor(Qt::PointingHandCursor);
        m_rail->addButton(entry, i);
        m_entries.append(entry);
        entries->addWidget(entry);
    }
    entries->addStretch(1);
    // idClicked comes from user clicks and not from setChecked(), so selectSection() can check
    // buttons without calling itself again.
    connect(m_rail, &QButtonGroup::idClicked, this, &OptionsScreen::selectSection);
    body->addWidget(rail);
    body->addWidget(line(QFrame::VLine, this));

    // m_syncTitle stays null when a panel was passed in, which is how retranslate() knows whether
    // there is a title of its own to update.
    if (!syncPanel) {
        m_syncTitle = new QLabel;
        syncPanel = emptySyncPanel(m_syncTitle);
    }
    // The order of these calls gives each page its index and must match the Section enum: account
    // is 0, sync 1, media 2, more 3 and info 4. A page added in between would shift the later ones
    // away from their rail buttons.
    m_panels->addWidget(new AccountPanel(calendar, apple, m_panels));
    m_panels->addWidget(syncPanel);
    m_panels->addWidget(new MediaPanel(settings, tree, m_panels));
    m_panels->addWidget(new MorePanel(settings, security, platform, m_panels));
    m_panels->addWidget(new InfoPanel(platform.fileDialogs(), m_panels));
    body->addWidget(m_panels, 1);
    column->addLayout(body, 1);

    column->addWidget(line(QFrame::HLine, this));
    m_footer->setObjectName(QStringLiteral("versionFooter"));
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setForegroundRole(QPalette::PlaceholderText);
    m_footer->setContentsMargins(0, 6, 0, 6);
    QFont small = m_footer->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_footer->setFont(small);
    column->addWidget(m_footer);

    // These three come last because they index m_entries for every section and switch the stack,
    // so all buttons and pages must exist.
    retranslate();
    restyle();
    selectSection(account);
}

int OptionsScreen::currentSection() const {
    return m_panels->currentIndex();
}

// An index outside 0 to 4 is ignored and the current section stays. The button group is exclusive,
// so its checked button cannot be unchecked directly: going from 0 to 3 by code, setChecked(false)
// on button 0 has no effect, and it is cleared when button 3 is checked later in the loop. The
// bold font is set per button, as the group handles only the checked state.
void OptionsScreen::selectSection(int section) {
    if (section < 0 || section >= kSectionCount) {
        return;
    }
    m_panels->setCurrentIndex(section);
    for (int i = 0; i < kSectionCount; ++i) {
        QToolButton *entry = m_entries.at(i);
        entry->setChecked(i == section);
        QFont font = entry->font();
        font.setBold(i == section);
        entry->setFont(font);
    }
}

// Returns null for an index the stack does not have.
QWidget *OptionsScreen::panel(int section) const {
    return m_panels->widget(section);
}

// The match is exact and case-sensitive: "media" gives 2, while "Media" or an empty name gives no
// value.
std::optional<int> OptionsScreen::sectionNamed(const QString &name) {
    for (int i = 0; i < kSectionCount; ++i) {
        if (sectionNames().at(i) == name) {
            return i;
        }
    }
    return std::nullopt;
}

void OptionsScreen::retranslate() {
    const AppLocalizations &texts = AppLocalizations::current();
    m_back->setToolTip(texts.settingsBack());
    m_back->setAccessibleName(texts.settingsBack());
    m_title->setText(texts.settingsTitle());
    const std::array<QString, kSectionCount> labels = {texts.settingsAccount(),
                                                       texts.settingsSync(), texts.settingsMedia(),
                                                       texts.settingsMore(), texts.settingsInfo()};
    for (int i = 0; i < kSectionCount; ++i) {
        m_entries.at(i)->setText(labels.at(i));
    }
    if (m_syncTitle) {
        m_syncTitle->setText(texts.settingsSync());
    }
    m_footer->setText(texts.settingsAppVersion());
}

// The icons are made with the text colour passed in, so a new palette calls for new icons.
void OptionsScreen::restyle() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_back->setIcon(LineIcons::icon(LineIcons::Kind::back, kBackIconSize, ink));
    for (int i = 0; i < kSectionCount; ++i) {
        m_entries.at(i)->setIcon(LineIcons::icon(kRailIcons.at(i), kRailIconSize, ink));
    }
}

// Returning without the base call keeps the key event accepted, so a handled key goes no further.
// Other keys go to QWidget, which ignores them and lets the parent have them.
void OptionsScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
        event->matches(QKeySequence::Back)) {
        Q_EMIT dismissed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OptionsScreen::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::BackButton) {
        Q_EMIT dismissed();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void OptionsScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        restyle();
    }
}
