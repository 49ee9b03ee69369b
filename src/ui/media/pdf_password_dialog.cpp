/*
 * Builds a modal password prompt whose result is read from outside: the caller waits for the
 * dialog to finish, checks the result code and takes the text from field().
 */
#include "ui/media/pdf_password_dialog.h"

#include "core/l10n/app_localizations.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PdfPasswordDialog::PdfPasswordDialog(QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(this)) {
    const AppLocalizations &texts = AppLocalizations::current();
    setObjectName(QStringLiteral("pdfPasswordDialog"));
    setWindowTitle(texts.pdfEnterPasswordTitle());
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(texts.pdfEnterPasswordTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    m_field->setObjectName(QStringLiteral("pdfPassword"));
    // The typed characters are masked on screen, but text() still returns them in the clear.
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(texts.pdfPasswordHint());
    column->addWidget(m_field);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(texts.mediaCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("pdfCancel"));
    QPushButton *confirm = buttons->addButton(texts.pdfConfirm(), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("pdfConfirm"));
    // As the default button, it is triggered by Enter in the field.
    confirm->setDefault(true);
    // An empty field is accepted too; PdfViewerScreen treats that like a cancel.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    m_field->setFocus();
}
