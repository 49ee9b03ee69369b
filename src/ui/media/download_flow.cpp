/*
 * Runs a save as a chain of callbacks: name dialog, target path, question about an existing file,
 * then the copy and its notice. No step blocks, because each dialog is opened and start() returns
 * while the user is still deciding. The context widget may therefore die between steps, so it
 * travels as a QPointer that is checked before the chain goes on. The download service is captured
 * by reference and has to outlive the chain.
 */
#include "ui/media/download_flow.h"

#include "core/common/tarno_error.h"
#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/media/download_service.h"
#include "ui/common/transient_notice.h"
#include "ui/media/download_name_dialog.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// The extension with its dot, as written in the path.
QString extensionOf(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Takes the last dot, so "a.tar.gz" gives ".gz". A dot at index 0, as in ".profile", starts a
    // hidden name and counts as no extension, as does a name without a dot (-1).
    return dot > 0 ? name.mid(dot) : QString();
}

void copy(QPointer<QWidget> context, DownloadService &downloads, const QString &source,
          const QString &target) {
    QFuture<QString> future = downloads.save(source, target);
    // Shown only when the copy takes long enough to notice.
    auto *progress = new QProgressDialog(context);
    progress->setObjectName(QStringLiteral("downloadProgress"));
    // Without a button the dialog offers no way to cancel the copy.
    progress->setCancelButton(nullptr);
    progress->setRange(0, DownloadService::kProgressRange);
    progress->setMinimumDuration(500);
    // Reaching the maximum would otherwise hide and reset the dialog; here the completion handler
    // below removes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The dialog owns the watcher, so both go away together.
    auto *watcher = new QFutureWatcher<QString>(progress);
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, progress,
                     &QProgressDialog::setValue);
    // Set after the connection, so that no progress signal is lost.
    watcher->setFuture(future);
    whenFinished(future, context, [context, progress](QFuture<QString> f) {
        // Comes before result(), which can throw, so the dialog goes away on success and failure
        // alike.
        progress->deleteLater();
        try {
            // The returned value is not needed; the call rethrows an exception stored by the copy,
            // which leads to the handlers below.
            f.result();
            TransientNotice::show(context, AppLocalizations::current().mediaSaved());
        } catch (const TarnoError &e) {
            TransientNotice::show(context,
                                  AppLocalizations::current().mediaSaveFailed(e.message()));
        } catch (const std::exception &e) {
            TransientNotice::show(
                context, AppLocalizations::current().mediaSaveFailed(QString::fromUtf8(e.what())));
        }
    });
}

// Asks whether to replace `target` or keep both; calls `go` with the chosen target.
void chooseTarget(QWidget *context, DownloadService &downloads, const QString &target,
                  std::function<void(QString)> go) {
    // A free name goes ahead at once, inside this call, without a question.
    if (!downloads.exists(target)) {
        go(target);
        return;
    }
    const AppLocalizations &texts = AppLocalizations::current();
    auto *box = new QMessageBox(QMessageBox::Question, texts.mediaFileExistsTitle(),
                                texts.mediaFileExistsMessage(QFileInfo(target).fileName()),
                                QMessageBox::NoButton, context);
    box->setObjectName(QStringLiteral("downloadExists"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *replace = box->addButton(texts.mediaReplace(), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("downloadReplace"));
    QPushButton *keepBoth = box->addButton(texts.mediaKeepBoth(), QMessageBox::AcceptRole);
    keepBoth->setObjectName(QStringLiteral("downloadKeepBoth"));
    QPushButton *cancel = box->addButton(texts.mediaCancel(), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("downloadExistsCancel"));
    // Enter picks the choice that leaves the existing file in place.
    box->setDefaultButton(keepBoth);
    // Cancel matches neither branch, so `go` is not called and the save ends there. `target` and
    // `go` are captured by value because this function has returned by the time a button is
    // clicked.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [&downloads, target, go, replace, keepBoth](QAbstractButton *button) {
                         if (button == replace) {
                             go(target);
                         } else if (button == keepBoth) {
                             go(downloads.keepBothPath(target));
                         }
                     });
    box->open();
}

}  // namespace

namespace DownloadFlow {

void start(QWidget *context, DownloadService &downloads, const QString &kind,
           const QString &absolutePath) {
    const QString extension = extensionOf(absolutePath);
    const QString suggestion = downloads.generateDownloadName(kind, absolutePath);
    QPointer<QWidget> guard(context);
    showDownloadNameDialog(
        context, suggestion, extension,
        [guard, &downloads, absolutePath, extension](std::optional<QString> name) {
            // No name means the dialog was cancelled or dismissed.
            if (!name || !guard) {
                return;
            }
            QString target;
            try {
                // Building the path can throw. It is caught here and shown as a failed save, since
                // an exception must not escape into Qt's event loop.
                target = downloads.targetPath(*name, extension);
            } catch (const TarnoError &e) {
                TransientNotice::show(guard,
                                      AppLocalizations::current().mediaSaveFailed(e.message()));
                return;
            }
            chooseTarget(guard, downloads, target, [guard, &downloads, absolutePath](QString t) {
                // Checked again because the question box may have waited for the user since the
                // last check.
                if (guard) {
                    copy(guard, downloads, absolutePath, t);
                }
            });
        });
}

}  // namespace DownloadFlow
