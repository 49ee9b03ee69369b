/*
 * Fills the section with collapsible FAQ entries, a placeholder card for the guide and a tile that
 * opens the bug form. build() creates all of it from the current texts, and addFaqEntry() makes
 * one question with its answer.
 */
#include "ui/settings/info_panel.h"

#include "core/l10n/app_localizations.h"
#include "ui/settings/bug_report_dialog.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 18;
}  // namespace

InfoPanel::InfoPanel(FileDialogs &fileDialogs, QWidget *parent)
    : SettingsPanel(parent), m_fileDialogs(fileDialogs) {
    setObjectName(QStringLiteral("infoPanel"));
    // Called here and not from the base constructor, where the virtual build() would not yet reach
    // this class.
    rebuild();
}

void InfoPanel::build() {
    const AppLocalizations &texts = AppLocalizations::current();
    addHeader(texts.settingsFaq());
    for (int i = 0; i < AppLocalizations::kFaqCount; ++i) {
        addFaqEntry(i);
    }

    addHeader(texts.settingsUsageGuide());
    QVBoxLayout *guide = addCard(QStringLiteral("usageGuideCard"));
    auto *soon = new QLabel(texts.settingsComingSoon());
    soon->setForegroundRole(QPalette::PlaceholderText);
    guide->addWidget(soon);

    addHeader(texts.settingsReportBug());
    addTile(QStringLiteral("reportBugTile"), LineIcons::Kind::bug, texts.settingsReportBug(),
            texts.settingsReportBugSubtitle(), [this] {
                // Each click creates a fresh form that frees itself on closing, so nothing typed
                // earlier carries over. open() returns at once.
                auto *dialog = new BugReportDialog(m_fileDialogs, this);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            });
}

// The checkable button is the entry's only state: its toggled signal drives the answer's
// visibility directly. `index` selects both texts and must lie in 0 to kFaqCount - 1.
void InfoPanel::addFaqEntry(int index) {
    const AppLocalizations &texts = AppLocalizations::current();
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("faqEntry%1").arg(index));
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *question = new QToolButton(entry);
    question->setObjectName(QStringLiteral("faqQuestion"));
    question->setText(texts.settingsFaqQuestion(index));
    question->setCheckable(true);
    question->setAutoRaise(true);
    question->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    question->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    question->setIconSize(QSize(kIconSize, kIconSize));
    const QColor ink = palette().color(QPalette::WindowText);
    question->setIcon(LineIcons::icon(LineIcons::Kind::help, kIconSize, ink));
    auto *answer = new QLabel(texts.settingsFaqAnswer(index), entry);
    answer->setObjectName(QStringLiteral("faqAnswer"));
    answer->setWordWrap(true);
    // Indents the answer by 18 + 14 = 32 pixels, past the question's icon.
    answer->setContentsMargins(kIconSize + 14, 0, 8, 8);
    // toggled fires only on a change, so the answer must start hidden to match the unchecked
    // button.
    answer->hide();
    connect(question, &QToolButton::toggled, answer, &QWidget::setVisible);
    column->addWidget(question);
    column->addWidget(answer);
    addWidget(entry);
}
