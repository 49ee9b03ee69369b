#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <type_traits>

// Runs a local event loop until `future` finishes and returns its result, rethrowing
// its failure. Writes of the storage finish through the event loop, so a blocking
// wait would never return. Meant for strictly ordered start-up steps, tools, tests and
// benchmarks; code inside an event handler chains continuations instead. A negative
// timeout waits for as long as it takes; when a timeout expires first, `timedOut` is
// set and the future is returned unfinished (its result must not be read).
class FutureWaiter {
public:
    template <typename T>
    static bool waitFor(const QFuture<T> &future, int timeoutMs = -1) {
        if (!future.isFinished()) {
            QEventLoop loop;
            QFutureWatcher<T> watcher;
            QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            if (timeoutMs >= 0) {
                QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            }
            watcher.setFuture(future);
            if (!future.isFinished()) {
                loop.exec();
            }
        }
        return future.isFinished();
    }

    // Waits without limit, then hands out the result (or rethrows the failure).
    template <typename T>
    static T result(QFuture<T> future) {
        waitFor(future);
        if constexpr (std::is_void_v<T>) {
            future.waitForFinished();
        } else {
            return future.result();
        }
    }
};
