/*
 * Checks whether the calling screen is still there, opens the matching dialog over its window and
 * hands back a future that completes when the dialog closes. None of the three prompts blocks.
 * When the screen is gone they return a finished future, so callers need no separate path for it.
 */
#include "ui/password/dialog_password_prompter.h"

#include "core/l10n/app_localizations.h"
#include "core/sync/sync_service.h"
#include "ui/password/password_setup_dialog.h"
#include "ui/password/password_verify_dialog.h"

#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// The dialog's parent, or none when the screen is a widget that is no longer shown.
std::optional<QWidget *> parentFor(QObject *context) {
    auto *widget = qobject_cast<QWidget *>(context);
    if (!widget) {
        // This is an optional holding a null pointer, not an empty one: the dialog still opens,
        // just without a parent. The callers' `!parent` tests the optional, not the pointer.
        return nullptr;
    }
    if (!widget->isVisible()) {
        return std::nullopt;
    }
    return widget->window();
}

}  // namespace

QFuture<bool> DialogPasswordPrompter::promptSetup(QObject *context) {
    const std::optional<QWidget *> parent = parentFor(context);
    if (!parent) {
        return QtFuture::makeReadyFuture(false);
    }
    // No one here deletes the dialog; openAsync() makes it delete itself on closing.
    return (new PasswordSetupDialog(m_security, *parent))->openAsync();
}

QFuture<bool> DialogPasswordPrompter::promptVerify(QObject *context, bool isRecovery) {
    const std::optional<QWidget *> parent = parentFor(context);
    if (!parent) {
        return QtFuture::makeReadyFuture(false);
    }
    return (new PasswordVerifyDialog(isRecovery, m_security, *parent))->openAsync();
}

QFuture<void> DialogPasswordPrompter::promptSyncFirst(QObject *context) {
    const std::optional<QWidget *> parent = parentFor(context);
    if (!parent) {
        return QtFuture::makeReadyFuture();
    }
    const AppLocalizations &texts = AppLocalizations::current();
    auto *box = new QMessageBox(QMessageBox::Information, texts.passwordSetupTitle(),
                                texts.passwordSyncFirstMessage(), QMessageBox::NoButton, *parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *sync = box->addButton(texts.passwordSyncNowButton(), QMessageBox::AcceptRole);
    box->addButton(texts.passwordCancelButton(), QMessageBox::RejectRole);
    // QPromise can be moved but not copied, so a shared pointer lets the handler keep it after
    // this function returns.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(box, &QMessageBox::finished, box, [this, box, sync, promise] {
        // The future finishes whichever button is used. It neither says whether a sync was
        // requested nor waits for that sync to end.
        if (box->clickedButton() == sync) {
            m_sync.triggerSync();
        }
        promise->finish();
    });
    box->open();
    return promise->future();
}
