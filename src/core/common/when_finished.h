#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <functional>

// Calls `done` on `context`'s thread with the finished future, unless `context` was
// destroyed first (the watcher dies with it). `done` reads the result or rethrows.
template <typename T, typename Done>
void whenFinished(QFuture<T> future, QObject *context, Done done) {
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->future());
                     });
    watcher->setFuture(future);
}
