#pragma once

#include <QMessageBox>

#include <functional>

class QPushButton;

// A question with "Cancel" and a confirming button, modal to its window.
class ConfirmationDialog : public QMessageBox {
    Q_OBJECT

public:
    ConfirmationDialog(const QString &title, const QString &text, const QString &confirmText,
                       QWidget *parent);

    QPushButton *confirmButton() const { return m_confirm; }

    // Opens the dialog and frees it when it closes; `confirmed` runs only when the user
    // confirms.
    void ask(std::function<void()> confirmed);

private:
    QPushButton *m_confirm;
};
