/*
 * Builds a question with three buttons, each of which stores its choice and then closes the
 * dialog. ask() runs it on the stack with exec(), which blocks until the dialog closes, and then
 * reads the stored choice; the result of exec() itself is not used.
 */
#include "ui/memo_list/recurring_delete_dialog.h"

#include "core/l10n/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RecurringDeleteDialog::RecurringDeleteDialog(QWidget *parent) : QDialog(parent) {
    const AppLocalizations &t = AppLocalizations::current();
    setObjectName(QStringLiteral("recurringDeleteDialog"));
    setWindowTitle(t.recurringDeleteTitle());
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(t.recurringDeleteTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    const auto entry = [this, layout](const QString &text, const QString &name, Choice choice) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            // Escape and the window's close button do not run this handler. m_choice then keeps
            // its initial cancel, so ask() still has a defined answer.
            m_choice = choice;
            choice == Choice::cancel ? reject() : accept();
        });
        layout->addWidget(button);
    };
    entry(t.recurringDeleteThisOnly(), QStringLiteral("thisOnly"), Choice::thisOnly);
    entry(t.recurringDeleteFuture(), QStringLiteral("thisAndFuture"), Choice::thisAndFuture);
    entry(t.recurringDeleteCancel(), QStringLiteral("cancel"), Choice::cancel);
}

RecurringDeleteDialog::Choice RecurringDeleteDialog::ask(QWidget *parent) {
    RecurringDeleteDialog dialog(parent);
    dialog.exec();
    return dialog.choice();
}
