#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <stdexcept>

// Runs the event loop until `future` finishes, then returns its result (rethrowing its
// exception). Box writes finish through the event loop, so a blocking wait would hang.
template <typename T>
T await(QFuture<T> future, int timeoutMs = 30000) {
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished()) {
            loop.exec();
        }
        if (!future.isFinished()) {
            throw std::runtime_error("await: timed out");
        }
    }
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished();
    } else {
        return future.result();
    }
}

// A QCoreApplication for GoogleTest executables that need an event loop.
QCoreApplication &testApplication();
