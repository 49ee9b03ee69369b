#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

// The one geometry stored before they were kept per screen; read for a screen that has
// none of its own yet.
const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kLastScreenKey = QStringLiteral("MainWindow/screen");

// A screen as the user would tell it apart: its connector and its size, so a laptop
// panel and the monitor of a dock keep a window geometry each.
QString screenId(const QScreen *screen) {
    QString name = screen->name();
    name.replace(u'/', u'_');
    const QSize size = screen->geometry().size();
    return QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
}

QString geometryKey(const QString &screen) {
    return QStringLiteral("MainWindow/geometryOn/") + screen;
}

// `keys` first, then whatever else the platform binds to `standard`.
QList<QKeySequence> withPlatformKeys(const QKeySequence &keys, QKeySequence::StandardKey standard) {
    QList<QKeySequence> all{keys};
    for (const QKeySequence &platform : QKeySequence::keyBindings(standard)) {
        if (!all.contains(platform)) {
            all.append(platform);
        }
    }
    return all;
}

}  // namespace

MainWindow::MainWindow() {
    setMinimumSize(400, 500);
    // Reopen on the screen last used when it is still there, else on the primary one,
    // at the geometry the window last had there.
    const QSettings settings;
    const QString last = settings.value(kLastScreenKey).toString();
    QString screen = screenId(QGuiApplication::primaryScreen());
    for (const QScreen *s : QGuiApplication::screens()) {
        if (screenId(s) == last) {
            screen = last;
        }
    }
    QByteArray geometry = settings.value(geometryKey(screen)).toByteArray();
    if (geometry.isEmpty()) {
        geometry = settings.value(kGeometryKey).toByteArray();
    }
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(960, 720);
    }

    // Ctrl+Q and the platform's quit command end the program, Ctrl+W and the platform's
    // close key close the window; both reach the window's close, where the application
    // closes the tailnet first.
    auto *quit = new QAction(this);
    quit->setShortcuts(withPlatformKeys(QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence::Quit));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    auto *close = new QAction(this);
    close->setShortcuts(withPlatformKeys(QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence::Close));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addActions({quit, close});
#ifdef Q_OS_MACOS
    // A transparent, title-less bar with content beneath it, as the platform offers.
    setUnifiedTitleAndToolBarOnMac(true);
#endif
}

void MainWindow::closeEvent(QCloseEvent *event) {
    QSettings settings;
    const QString screen = screenId(this->screen());
    settings.setValue(geometryKey(screen), saveGeometry());
    settings.setValue(kLastScreenKey, screen);
    QMainWindow::closeEvent(event);
}
