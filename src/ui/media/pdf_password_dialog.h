#pragma once

#include <QDialog>

class QLineEdit;

// "Enter Password" for a protected PDF: one hidden field; Enter or "Confirm" give the
// text, "Cancel" gives nothing. A click outside does not dismiss it.
class PdfPasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit PdfPasswordDialog(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field;
};
