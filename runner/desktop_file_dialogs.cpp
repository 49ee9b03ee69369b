/*
 * Shows the file dialogs and wraps their outcome in futures. The dialogs block until the user is
 * done, so the futures are already finished when returned. Cancelling is no error: it gives an
 * empty list or an empty optional.
 */
#include "desktop_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QStandardPaths>

QFuture<QList<PickedFile>> DesktopFileDialogs::pickFiles(bool multiple,
                                                         const QStringList &nameFilters) {
    // Qt expects the filters in one string, such as "Images (*.png);;Text (*.txt)".
    const QString filter = nameFilters.join(QStringLiteral(";;"));
    QStringList paths;
    if (multiple) {
        paths = QFileDialog::getOpenFileNames(m_window, QString(), QString(), filter);
    } else if (const QString path =
                   QFileDialog::getOpenFileName(m_window, QString(), QString(), filter);
               !path.isEmpty()) {
        paths.append(path);
    }
    QList<PickedFile> picked;
    for (const QString &p : paths) {
        picked.append({p, QFileInfo(p).fileName()});
    }
    return QtFuture::makeReadyFuture(picked);
}

QFuture<std::optional<QString>> DesktopFileDialogs::saveFile(const QString &suggestedName) {
    // The dialog opens in the downloads directory with the suggested name filled in.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path =
        QFileDialog::getSaveFileName(m_window, QString(), dir + u'/' + suggestedName);
    return QtFuture::makeReadyFuture(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}
