/*
 * Lets a second start on a data directory hand over to the program already running there. Both
 * derive the same socket name from the directory; the newcomer sends one line and blocks for one
 * line back, while the running side brings up its window from its event loop and then answers. No
 * connection, silence or a different answer counts as nobody running.
 */
#include "running_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QByteArray kRaiseRequest = "raise\n";
const QByteArray kRaisedAnswer = "raised\n";
// Limits each single wait, not the whole exchange.
constexpr int kAnswerTimeoutMs = 5000;

}  // namespace

QString RunningInstance::socketName(const QString &dataDir) {
    // The canonical path makes a symbolic link and its target share one name. Sixteen hex digits,
    // 8 bytes of the hash, keep the socket path short.
    const QByteArray hash =
        QCryptographicHash::hash(QDir(dataDir).canonicalPath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        runtime = QDir::tempPath();
    }
    return runtime + QStringLiteral("/tarno-") + QString::fromLatin1(hash);
}

bool RunningInstance::raiseRunning(const QString &socketName) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(kAnswerTimeoutMs)) {
        return false;
    }
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) {
            return false;
        }
    }
    return socket.readLine() == kRaisedAnswer;
}

RunningInstance::RunningInstance(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window), m_server(new QLocalServer(this)) {
    // Has to be set before listen(), which applies it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RunningInstance::answer);
}

bool RunningInstance::listen(const QString &socketName) {
    QLocalServer::removeServer(socketName);
    return m_server->listen(socketName);
}

void RunningInstance::answer() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // An incomplete line stays buffered until more data arrives.
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() != kRaiseRequest) {
                socket->disconnectFromServer();
                return;
            }
            // Clears only the minimized bit, so a maximized window stays maximized.
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
            m_window->show();
            m_window->raise();
            m_window->activateWindow();
            socket->write(kRaisedAnswer);
            socket->disconnectFromServer();
        });
    }
}
