#pragma once

#include <QObject>

// Tells that the user changed memos on this device in a way peers should see: a memo
// stored, replaced or deleted, an attachment secured or unsecured. Changes received from
// peers are not told here. Lives on the user-interface thread.
class LocalChangeNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};
