/*
 * Asks for a file name in a dialog that stays open until it gets a non-blank name or is cancelled.
 * Both ways of saving store the trimmed name and accept. showDownloadNameDialog() then hands
 * name() to its callback when the dialog finishes, so an unset name is what tells the caller about
 * a cancel.
 */
#include "ui/media/download_name_dialog.h"

#include "core/l10n/app_localizations.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DownloadNameDialog::DownloadNameDialog(const QString &suggestion, const QString &extension,
                                       QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(suggestion, this)) {
    const AppLocalizations &texts = AppLocalizations::current();
    setObjectName(QStringLiteral("downloadNameDialog"));
    setWindowTitle(texts.mediaFileNameTitle());
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(texts.mediaFileNameTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    m_field->setObjectName(QStringLiteral("downloadName"));
    // Typing replaces the whole suggestion at once.
    m_field->selectAll();
    row->addWidget(m_field, 1);
    auto *suffix = new QLabel(extension, this);
    suffix->setObjectName(QStringLiteral("downloadExtension"));
    suffix->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(suffix);
    column->addLayout(row);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(texts.mediaCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("downloadCancel"));
    // Keeps Cancel from being the button that Enter presses while the field has the focus.
    cancel->setAutoDefault(false);
    QPushButton *saveButton = buttons->addButton(texts.mediaSave(), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("downloadSave"));
    // Enter in the field and "Save" both go through save(), which refuses a blank name.
    saveButton->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected to the button and not to the box's accepted() signal, so a click on a blank name
    // does not close the dialog.
    connect(saveButton, &QPushButton::clicked, this, &DownloadNameDialog::save);
    connect(m_field, &QLineEdit::returnPressed, this, &DownloadNameDialog::save);
    column->addWidget(buttons);
    m_field->setFocus();
}

void DownloadNameDialog::save() {
    const QString trimmed = m_field->text().trimmed();
    // A name of spaces trims to nothing and leaves the dialog open.
    if (trimmed.isEmpty()) {
        return;
    }
    // Must be set before accept(), which emits finished(), where the name is read.
    m_name = trimmed;
    accept();
}

void showDownloadNameDialog(QWidget *parent, const QString &suggestion, const QString &extension,
                            std::function<void(std::optional<QString>)> done) {
    auto *dialog = new DownloadNameDialog(suggestion, extension, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished() follows accept and reject alike, so `done` also hears of a cancel. The dialog can
    // still be read here, as its deletion on close is deferred.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, done = std::move(done)](int) { done(dialog->name()); });
    // Returns at once; the answer arrives later through `done`.
    dialog->open();
}
