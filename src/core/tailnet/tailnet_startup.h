#pragma once

#include <QFuture>

class AppSettings;
class QObject;
class TailscaleAuthService;
class TailscaleService;

// The tailnet start task of application start-up: when the bridge is bound and sync is
// enabled in `settings`, bring the node up with the stored key (obtaining and storing a new one
// from the device registry when there is none) and register the user's other devices as peers.
// Every failure ends the task silently with the node down; start-up never awaits it. Its steps
// continue only while `owner`, which outlives the services, lives.
class TailnetStartup {
public:
    static QFuture<void> run(AppSettings &settings, TailscaleService &tailnet,
                             TailscaleAuthService &registry, QObject *owner);
};
