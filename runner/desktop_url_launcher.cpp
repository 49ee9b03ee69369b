/*
 * Hands both kinds of request to QDesktopServices, turning a path into a file URL first.
 */
#include "desktop_url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

bool DesktopUrlLauncher::openFile(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
