/*
 * Shows a modal list of labelled values and hands back the one clicked. choose() builds the sheet,
 * lays it along the bottom of the parent's window and blocks in exec(); a click on a row stores
 * its value in m_chosen and accepts the dialog, after which choose() reads the result.
 */
#include "ui/calendar/choice_sheet.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

ChoiceSheet::ChoiceSheet(const QString &heading, const QList<Choice> &choices,
                         const QVariant &current, QWidget *parent)
    : QDialog(parent), m_choices(choices), m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("choiceSheet"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(heading, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    for (const auto &[value, label] : choices) {
        auto *item =
            new QListWidgetItem(value == current ? label + QStringLiteral("  ✓") : label, m_list);
        // The value travels with the row, so the tick added to the label never matters when
        // reading the choice.
        item->setData(Qt::UserRole, value);
    }
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_chosen = item->data(Qt::UserRole);
        accept();
    });
}

std::optional<QVariant> ChoiceSheet::choose(QWidget *parent, const QString &heading,
                                            const QList<Choice> &choices, const QVariant &current,
                                            double heightShare) {
    ChoiceSheet sheet(heading, choices, current, parent);
    if (QWidget *window = parent != nullptr ? parent->window() : nullptr) {
        const QRect area = window->geometry();
        // A positive share is a fraction of the window's height, so 0.5 of 800 gives 400; zero or
        // less uses the sheet's own size hint.
        const int height = heightShare > 0 ? static_cast<int>(area.height() * heightShare)
                                           : sheet.sizeHint().height();
        sheet.setGeometry(area.x(), area.bottom() - height, area.width(), height);
    }
    sheet.exec();
    return sheet.chosen();
}
