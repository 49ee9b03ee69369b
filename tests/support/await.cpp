#include "support/await.h"

#include <QStandardPaths>

QCoreApplication &testApplication() {
    static int argc = 1;
    static char name[] = "tarno-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        QStandardPaths::setTestModeEnabled(true);
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}
