/*
 * Lists the choices in the order of kChoices, so that a row's index is enough to find its locale.
 * A click or activation goes to choose(), which stores the locale, announces it through the
 * notifier and closes the dialog.
 */
#include "ui/settings/language_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/settings/app_settings.h"
#include "ui/common/line_icons.h"

#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr int kCheckSize = 18;
}  // namespace

LanguageDialog::LanguageDialog(AppSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("languageDialog"));
    setWindowTitle(AppLocalizations::current().settingsSelectLanguage());
    setModal(true);
    auto *column = new QVBoxLayout(this);
    m_list->setObjectName(QStringLiteral("languageList"));
    m_list->setFrameShape(QFrame::NoFrame);
    const std::optional<QString> current = m_settings.getLocale();
    const QIcon check =
        LineIcons::icon(LineIcons::Kind::check, kCheckSize, palette().color(QPalette::Highlight));
    // Unchecked rows keep the mark's room, so the labels line up.
    QPixmap blank(kCheckSize, kCheckSize);
    // A new pixmap's pixels are undefined until filled.
    blank.fill(Qt::transparent);
    for (const std::optional<QString> &choice : kChoices) {
        auto *row = new QListWidgetItem(labelFor(choice), m_list);
        // Two empty optionals compare equal, so with no stored locale the "System default" row
        // gets the mark.
        row->setIcon(choice == current ? check : QIcon(blank));
        row->setData(Qt::UserRole, choice == current);
    }
    m_list->setIconSize(QSize(kCheckSize, kCheckSize));
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // itemActivated covers the keyboard, such as Enter on the current row, which itemClicked does
    // not report.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    column->addWidget(m_list);
}

// Any code other than "ko" gets the English label.
QString LanguageDialog::labelFor(const std::optional<QString> &locale) {
    const AppLocalizations &texts = AppLocalizations::current();
    if (!locale) {
        return texts.settingsSystemDefault();
    }
    return *locale == u"ko" ? texts.settingsLanguageKorean() : texts.settingsLanguageEnglish();
}

void LanguageDialog::choose(int row) {
    // Ignores a row outside the list, such as the -1 that QListWidget::row() returns for an
    // unknown item. Row 1 selects "ko".
    if (row < 0 || row >= static_cast<int>(kChoices.size())) {
        return;
    }
    const std::optional<QString> choice = kChoices.at(static_cast<std::size_t>(row));
    m_settings.setLocale(choice);
    localeNotifier().setValue(choice);
    accept();
}
