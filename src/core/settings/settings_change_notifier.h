#pragma once

#include <QObject>
#include <QString>

// Reports changed user settings, so that screens showing them can re-read. Lives on the
// user-interface thread; emitted as soon as the new value shows in reads, before it is
// on disk.
class SettingsChangeNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // The setting stored under `key` in the settings box was written or removed.
    void changed(const QString &key);
};
