/*
 * Hands out the process's application object, making one on first call if none exists.
 */
#include "support/await.h"

#include <QStandardPaths>

QCoreApplication &testApplication() {
    // QtTest executables make their QApplication before any test runs.
    if (QCoreApplication *running = QCoreApplication::instance()) {
        return *running;
    }
    // QCoreApplication keeps referring to argc and argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "tarno-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        QStandardPaths::setTestModeEnabled(true);
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}
