#include "main_window.h"

#include <QCloseEvent>
#include <QSettings>

namespace {
const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
}

MainWindow::MainWindow() {
    setMinimumSize(400, 500);
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(960, 720);
    }
#ifdef Q_OS_MACOS
    // A transparent, title-less bar with content beneath it, as the platform offers.
    setUnifiedTitleAndToolBarOnMac(true);
#endif
}

void MainWindow::closeEvent(QCloseEvent *event) {
    QSettings().setValue(kGeometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}
