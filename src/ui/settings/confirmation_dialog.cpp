/*
 * Sets up a message box whose safe answer is the default and whose confirming button is marked in
 * red, then runs a callback on confirmation without blocking the caller.
 */
#include "ui/settings/confirmation_dialog.h"

#include "core/l10n/app_localizations.h"

#include <QPushButton>

ConfirmationDialog::ConfirmationDialog(const QString &title, const QString &text,
                                       const QString &confirmText, QWidget *parent)
    : QMessageBox(parent) {
    setObjectName(QStringLiteral("confirmationDialog"));
    setWindowTitle(title);
    // The bold tag makes the text rich text, so the title is escaped: "A<B" appears literally.
    setText(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
    setInformativeText(text);
    setIcon(QMessageBox::NoIcon);
    QPushButton *cancel = addButton(AppLocalizations::current().settingsCancel(), RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = addButton(confirmText, DestructiveRole);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    // Enter and Escape both cancel, so confirming takes a deliberate choice.
    setDefaultButton(cancel);
    setEscapeButton(cancel);
}

void ConfirmationDialog::ask(std::function<void()> confirmed) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The connection owns the callback, which is freed along with the dialog.
    connect(this, &QMessageBox::buttonClicked, this,
            [this, confirmed = std::move(confirmed)](QAbstractButton *button) {
                if (button == m_confirm) {
                    confirmed();
                }
            });
    open();
}
