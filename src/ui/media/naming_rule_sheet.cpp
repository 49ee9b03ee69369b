/*
 * Offers three naming rules as checkable buttons, plus a text field for the custom prefix. A click
 * goes through select(), which sets m_rule, redraws and then stores the rule; typing in the field
 * stores the prefix and redraws without touching m_rule. On both paths the change callback waits
 * until the settings write has finished. refresh() derives the look of the buttons from m_rule and
 * the field text.
 */
#include "ui/media/naming_rule_sheet.h"

#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/settings/app_settings.h"
#include "ui/common/line_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace {

// These strings are both the stored setting and the tail of the button object names. Renaming
// kOriginal or kCustom would make an already stored choice fall back to the date rule.
const QString kDate = QStringLiteral("date");
const QString kOriginal = QStringLiteral("original");
const QString kCustom = QStringLiteral("custom");

}  // namespace

// An unknown or empty rule counts as the date rule, so one button is checked from the start. The
// fallback is not written to the settings.
NamingRuleSheet::NamingRuleSheet(AppSettings &settings, const QString &rule,
                                 std::function<void()> changed, QWidget *parent)
    : QWidget(parent),
      m_settings(settings),
      m_rule(rule == kOriginal || rule == kCustom ? rule : kDate),
      m_changed(std::move(changed)),
      m_prefix(new QLineEdit(m_settings.getDownloadCustomPrefix(), this)) {
    const AppLocalizations &texts = AppLocalizations::current();
    setObjectName(QStringLiteral("namingRuleSheet"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(texts.namingRuleTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    // refresh() finds the buttons by index, so this order must match its table.
    for (const QString &value : {kDate, kOriginal, kCustom}) {
        auto *option = new QToolButton(this);
        option->setObjectName(QStringLiteral("rule_") + value);
        option->setCheckable(true);
        option->setAutoRaise(true);
        option->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(option, &QToolButton::clicked, this, [this, value] { select(value); });
        m_options.append(option);
        column->addWidget(option);
    }
    m_prefix->setObjectName(QStringLiteral("rulePrefix"));
    m_prefix->setPlaceholderText(texts.namingRulePrefixLabel());
    // Only the trimmed text is stored: " trip " saves "trip", while the example still shows the
    // spaces. A blank field saves nothing, so the last stored prefix stays.
    connect(m_prefix, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            whenFinished(m_settings.setDownloadCustomPrefix(trimmed), this, [this](QFuture<void>) {
                if (m_changed) {
                    m_changed();
                }
            });
        }
        refresh();
    });
    column->addWidget(m_prefix);
    refresh();
}

void NamingRuleSheet::select(const QString &rule) {
    m_rule = rule;
    // Clicking a checkable button flips its own check mark, so clicking the selected rule would
    // uncheck it; refresh() sets it again from m_rule.
    refresh();
    whenFinished(m_settings.setDownloadNamingRule(rule), this, [this](QFuture<void>) {
        if (m_changed) {
            m_changed();
        }
    });
}

QString NamingRuleSheet::customExample() const {
    return m_prefix->text() + QStringLiteral("_yyyyMMdd_HHmmss");
}

QString NamingRuleSheet::summary(const QString &rule, const QString &prefix) {
    const AppLocalizations &texts = AppLocalizations::current();
    if (rule == kOriginal) {
        return texts.namingRuleOriginal();
    }
    // With the prefix "trip" the summary is the custom rule's title followed by " (trip)". Unknown
    // rules fall through to the date title, as in the constructor.
    if (rule == kCustom) {
        return texts.namingRuleCustom() + QStringLiteral(" (") + prefix + u')';
    }
    return texts.namingRuleDate();
}

void NamingRuleSheet::refresh() {
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor primary = palette().color(QPalette::Highlight);
    const std::array<std::tuple<QString, LineIcons::Kind, QString, QString>, 3> options = {{
        {kDate, LineIcons::Kind::today, texts.namingRuleDate(),
         QStringLiteral("IMG_yyyyMMdd_HHmmss")},
        {kOriginal, LineIcons::Kind::file, texts.namingRuleOriginal(),
         QStringLiteral("vacation_photo.jpg")},
        {kCustom, LineIcons::Kind::edit, texts.namingRuleCustom(), customExample()},
    }};
    for (int i = 0; i < int(options.size()); ++i) {
        const auto &[value, icon, title, example] = options.at(i);
        const bool selected = value == m_rule;
        QToolButton *option = m_options.at(i);
        option->setChecked(selected);
        option->setIcon(LineIcons::icon(icon, 24, selected ? primary : ink));
        option->setText(title + u'\n' + example + (selected ? QStringLiteral("  ✓") : QString()));
        QFont f = option->font();
        f.setBold(selected);
        option->setFont(f);
    }
    m_prefix->setVisible(m_rule == kCustom);
}
