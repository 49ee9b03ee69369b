#pragma once

#include <QDialog>

// Asks how much of a recurring event goes: this occurrence only, or it and every later
// one. Dismissing it (or "Cancel") deletes nothing.
class RecurringDeleteDialog : public QDialog {
    Q_OBJECT

public:
    enum class Choice { cancel, thisOnly, thisAndFuture };

    explicit RecurringDeleteDialog(QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }
    // Shows the dialog modally and gives the choice.
    static Choice ask(QWidget *parent);

private:
    Choice m_choice = Choice::cancel;
};
