#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// One Tarno per data directory: the running one listens on a local socket named from
// the directory, and a second start asks it to bring its window to the front instead
// of failing on the directory's lock.
class RunningInstance : public QObject {
    Q_OBJECT

public:
    // The socket name for `dataDir`: a path in the user's runtime directory, so other
    // users' programs cannot reach it.
    static QString socketName(const QString &dataDir);
    // Asks a Tarno running on the socket to raise its window; true once it answered.
    static bool raiseRunning(const QString &socketName);

    RunningInstance(QWidget *window, QObject *parent = nullptr);
    // Starts answering raise requests. Call only while holding the data directory's
    // lock: a socket file left by a program that crashed is removed first.
    bool listen(const QString &socketName);

private:
    void answer();

    QWidget *m_window;
    QLocalServer *m_server;
};
