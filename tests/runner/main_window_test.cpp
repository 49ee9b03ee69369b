/*
 * Checks that the main window gets its size back for the screen it is on, and that Ctrl+Q and
 * Ctrl+W close it. Settings live in a temporary directory and are cleared before each test, so a
 * window finds only what the test or an earlier window stored. The geometry test links its windows
 * through QSettings alone: one is shown and closed, later ones read the values while being built.
 */
#include "main_window.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_config;

    // saveGeometry() gives bytes in Qt's own format, so a stored size is made by a real window
    // that is never shown.
    static QByteArray geometryOfSize(const QSize &size) {
        MainWindow window;
        window.resize(size);
        return window.saveGeometry();
    }

private Q_SLOTS:
    void initTestCase() {
        // Has to come before the first QSettings object, as setPath() does not affect existing
        // ones.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        QCoreApplication::setOrganizationName(QStringLiteral("TarnoTest"));
        QCoreApplication::setApplicationName(QStringLiteral("MainWindowTest"));
    }
    void init() { QSettings().clear(); }

    void geometry_keptPerScreen() {
        {
            MainWindow first;
            first.resize(500, 550);
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.close();
        }
        QSettings settings;
        const QString here = settings.value(QStringLiteral("MainWindow/screen")).toString();
        QVERIFY(!here.isEmpty());

        // Last used on a monitor that is gone: the window opens as it was on this screen.
        settings.setValue(QStringLiteral("MainWindow/screen"), QStringLiteral("gone-1920x1080"));
        settings.setValue(QStringLiteral("MainWindow/geometryOn/gone-1920x1080"),
                          geometryOfSize({620, 520}));
        // 620x520 belongs to the other screen, so 500x550 shows that the entry for the present
        // screen was used.
        QCOMPARE(MainWindow().size(), QSize(500, 550));

        // A screen without a geometry of its own takes the one stored before.
        settings.remove(QStringLiteral("MainWindow/geometryOn/") + here);
        settings.setValue(QStringLiteral("MainWindow/geometry"), geometryOfSize({450, 560}));
        QCOMPARE(MainWindow().size(), QSize(450, 560));
    }

    void shortcuts_closeTheWindow_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("quit") << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("close") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void shortcuts_closeTheWindow() {
        QFETCH(QKeySequence, keys);
        MainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Quitting asks the windows to close only from the running event loop.
        QTimer::singleShot(0, &window, [&window, keys] { QTest::keySequence(&window, keys); });
        QTimer stuck;
        // If the keys do nothing, the event loop ends with 1 after ten seconds instead of hanging;
        // a normal quit gives 0.
        connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stuck.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
