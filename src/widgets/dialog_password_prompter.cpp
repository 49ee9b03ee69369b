/*
 * Opens a password dialog for setup or verification and returns its answer as a future. Both
 * prompts first resolve the parent window, and a hidden screen gets an immediate false with no
 * dialog.
 */
#include "widgets/dialog_password_prompter.h"

#include "widgets/password_setup_dialog.h"
#include "widgets/password_verify_dialog.h"

#include <QWidget>

#include <optional>

namespace {

// The dialog's parent, or none when the screen is a widget that is no longer shown.
std::optional<QWidget *> parentFor(QObject *context) {
    auto *widget = qobject_cast<QWidget *>(context);
    if (!widget) {
        // This is an optional holding a null pointer, not an empty one: callers go on and open a
        // dialog without a parent. A null context ends here too.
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
    return (new PasswordSetupDialog(*parent))->openAsync();
}

QFuture<bool> DialogPasswordPrompter::promptVerify(QObject *context, bool isRecovery) {
    const std::optional<QWidget *> parent = parentFor(context);
    if (!parent) {
        return QtFuture::makeReadyFuture(false);
    }
    return (new PasswordVerifyDialog(isRecovery, *parent))->openAsync();
}
