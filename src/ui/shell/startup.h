#pragma once

#include <QString>

class MyApp;
class PlatformPlugins;
class QMainWindow;

// The start-up routine: brings the services up in their fixed order, applies the stored
// theme and language, shows the application in `window` and launches the background
// start-up tasks without waiting for them. The services use the plug-ins of `platform`. Failures
// while opening the storage, the paths or the security state are thrown: the application does not
// come up.
class Startup {
public:
    static MyApp *run(QMainWindow *window, const QString &dataDirectory, PlatformPlugins &platform);
};
