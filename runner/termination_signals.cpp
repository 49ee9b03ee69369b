/*
 * Carries a POSIX signal from its handler to the Qt event loop through a local socket pair: the
 * handler writes one byte, a notifier wakes on it, and received() is emitted in ordinary code.
 * install() must succeed before an object is constructed, because the notifier takes its
 * descriptor from g_pipe.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

// [0] is read on the event loop, [1] written by the handler: writing is all a signal
// handler may safely do.
int g_pipe[2] = {-1, -1};

void onSignal(int) {
    // write() may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

bool TerminationSignals::install() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGINT, &action, nullptr) == 0;
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent), m_notifier(new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Emptying the socket folds several waiting signals into one received(); being
        // non-blocking, the read fails once nothing is left and ends the loop.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        Q_EMIT received();
    });
}
