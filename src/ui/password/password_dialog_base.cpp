/*
 * Provides the frame that the password dialogs share: title row, a content area, a reserved error
 * line and the two buttons. Subclasses fill the content area through the add functions and start
 * their work in submit(), which the confirm button calls. setBusy() locks the buttons meanwhile,
 * and every way of closing passes through done(), which wipes the fields before the result is
 * announced. openAsync() turns that result into a future.
 */
#include "ui/password/password_dialog_base.h"

#include "core/l10n/app_localizations.h"
#include "ui/common/busy_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QStyle>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kIconSize = 22;        // px
constexpr int kFieldMinWidth = 280;  // px

// Draws the lock in black and then recolours it, so one SVG serves light and dark palettes.
QPixmap lockPixmap(const QColor &colour, qreal devicePixelRatio) {
    static const QByteArray svg = QByteArrayLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
        "<path fill='#000' d='M12 2a5 5 0 0 0-5 5v3H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h12a2 2 0 0 0 "
        "2-2v-8a2 2 0 0 0-2-2h-1V7a5 5 0 0 0-5-5zm-3 5a3 3 0 0 1 6 0v3H9V7zm3 7a2 2 0 0 1 1 "
        "3.73V19h-2v-1.27A2 2 0 0 1 12 14z'/></svg>");
    QSvgRenderer renderer(svg);
    // At a ratio of 2 this is 44 by 44 pixels, while the drawing below still works in units of 22.
    QPixmap pixmap(QSize(kIconSize, kIconSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, kIconSize, kIconSize));
    // SourceIn keeps the alpha already drawn and takes the colour from the fill, so only the
    // lock's shape is tinted and its smooth edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, kIconSize, kIconSize), colour);
    return pixmap;
}

}  // namespace

PasswordDialogBase::PasswordDialogBase(const QString &title, const QString &confirmText,
                                       QWidget *parent)
    : QDialog(parent) {
    const AppLocalizations &texts = AppLocalizations::current();
    setWindowTitle(title);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(lockPixmap(palette().color(QPalette::WindowText), devicePixelRatioF()));
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleRow->addWidget(icon);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);

    // Empty at this point; subclass constructors add to it later, and their widgets still land
    // between the title and the error line.
    m_content = new QVBoxLayout;
    layout->addLayout(m_content);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    // The error has its place from the start, two lines high, so showing one moves
    // nothing under the cursor.
    m_error->setMinimumHeight(2 * m_error->fontMetrics().lineSpacing());
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(texts.passwordCancelButton(), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = new BusyButton(confirmText, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // Enter is handled per dialog, never by a default button.
    for (QPushButton *button : {m_cancel, static_cast<QPushButton *>(m_confirm)}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Guards against a second submit() while the first is still running, in addition to the
        // disabled button.
        if (!m_busy) {
            submit();
        }
    });
}

// Shows the dialog without blocking and gives true only when it was accepted; Cancel, Escape and
// closing the window give false. The dialog deletes itself on closing, so it must be created with
// new, and the pointer must not be used after that.
QFuture<bool> PasswordDialogBase::openAsync() {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    setAttribute(Qt::WA_DeleteOnClose);
    // The handler shares ownership of the promise, which keeps it alive until the dialog finishes.
    connect(this, &QDialog::finished, this, [promise](int result) {
        promise->addResult(result == QDialog::Accepted);
        promise->finish();
    });
    open();
    return promise->future();
}

QString PasswordDialogBase::errorText() const {
    return m_error->text();
}

// accept(), reject() and closing the window all end up here, even while busy, since Escape works
// when Cancel is disabled. The closed mark comes first, so that a late answer can tell that the
// dialog is gone. QDialog::done() comes last because it emits finished, which completes the
// future.
void PasswordDialogBase::done(int result) {
    m_closed = true;
    setBusy(false);
    // A masked line edit overwrites its text when the text is set, so the typed
    // password does not outlive the dialog (the security service took its own copy).
    for (QLineEdit *field : std::as_const(m_fields)) {
        field->setText(QString());
    }
    QDialog::done(result);
}

void PasswordDialogBase::addMessage(const QString &text) {
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    m_content->addWidget(label);
}

void PasswordDialogBase::addWarning(bool boxed) {
    auto *label = new QLabel(AppLocalizations::current().passwordWarning(), this);
    label->setObjectName(QStringLiteral("warningLabel"));
    label->setWordWrap(true);
    // Unboxed, the label goes straight into the content area; boxed, it moves into a tinted frame
    // beside a warning icon.
    if (!boxed) {
        m_content->addWidget(label);
        return;
    }
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("warningBox"));
    box->setStyleSheet(
        QStringLiteral("#warningBox { background: rgba(255, 152, 0, 0.15); border: 1px solid "
                       "rgba(255, 152, 0, 0.6);"
                       " border-radius: 8px; }"));
    auto *row = new QHBoxLayout(box);
    auto *icon = new QLabel(box);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning)
                        .pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    label->setParent(box);
    row->addWidget(label, 1);
    m_content->addWidget(box);
}

QLineEdit *PasswordDialogBase::addPasswordField(const QString &hint, const QString &objectName) {
    auto *field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(kFieldMinWidth);
    // U+2022 "•", whatever the platform style would draw.
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    // textEdited fires for the user's edits but not for setText(), so an old error disappears with
    // the first keystroke while the wipe in done() leaves the error line alone.
    connect(field, &QLineEdit::textEdited, this, [this] { showError(QString()); });
    m_content->addWidget(field);
    // Registration matters: done() wipes only the fields in this list, and showEvent() focuses the
    // first of them.
    m_fields.append(field);
    return field;
}

void PasswordDialogBase::showError(const QString &text) {
    m_error->setText(text);
}

// Disabling both buttons does not stop the dialog from being closed by Escape or its window
// button, so callers must still expect that while work is running.
void PasswordDialogBase::setBusy(bool busy) {
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    m_confirm->setBusy(busy);
}

void PasswordDialogBase::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A dialog without password fields keeps the focus Qt chose.
    if (!m_fields.isEmpty()) {
        m_fields.first()->setFocus(Qt::OtherFocusReason);
    }
}
