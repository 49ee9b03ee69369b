#pragma once

#include "core/common/future_waiter.h"

#include <QCoreApplication>
#include <QFuture>

#include <stdexcept>

// Runs the event loop until `future` finishes, then returns its result (rethrowing its
// exception); fails the test run instead of hanging when it does not finish in time.
template <typename T>
T await(QFuture<T> future, int timeoutMs = 30000) {
    if (!FutureWaiter::waitFor(future, timeoutMs)) {
        throw std::runtime_error("await: timed out");
    }
    return FutureWaiter::result(future);
}

// A QCoreApplication for GoogleTest executables that need an event loop; in QtTest
// executables, the application already running.
QCoreApplication &testApplication();
