#include "core/platform/heap_trimmer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

struct HeapTrimmer::State {
    std::mutex mutex;  // one check at a time; guards the sizes below
    // The least free space seen since the last trim: what lies above it was freed since,
    // and may still be resident.
    size_t lowestFree = 0;
    size_t lastFree = 0;
    std::atomic<bool> queued{false};

    static size_t freeBytes() {
#if defined(__GLIBC__)
        return mallinfo2().fordblks;
#else
        return 0;
#endif
    }

    bool check() {
#if defined(__GLIBC__)
        const std::lock_guard lock(mutex);
        const size_t free = freeBytes();
        // A trim holds each arena's lock for milliseconds; while the heap is busy (days
        // being browsed, a sync applying) that would stall the threads allocating.
        const bool quiet = (free > lastFree ? free - lastFree : lastFree - free) < kQuietBytes;
        lastFree = free;
        lowestFree = std::min(lowestFree, free);
        if (!quiet || free - lowestFree < kThresholdBytes) {
            return false;
        }
        malloc_trim(0);
        lowestFree = lastFree = freeBytes();
        return true;
#else
        return false;
#endif
    }
};

HeapTrimmer::HeapTrimmer(QObject *parent) : QObject(parent), m_state(std::make_shared<State>()) {
#if defined(__GLIBC__)
    m_state->lowestFree = m_state->lastFree = State::freeBytes();
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this, state = m_state] {
        // A trim holds the interface thread's arena for milliseconds: not while the user
        // scrolls or types.
        if (m_sinceInput.isValid() && m_sinceInput.elapsed() < kIntervalMs) {
            return;
        }
        // Walking the arenas takes a millisecond or more on a large heap: never on this
        // thread.
        if (!state->queued.exchange(true)) {
            QThreadPool::globalInstance()->start([state] {
                state->check();
                state->queued = false;
            });
        }
    });
    m_timer.start();
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
#endif
}

bool HeapTrimmer::checkNow() {
    return m_state->check();
}

bool HeapTrimmer::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::Gesture:
            m_sinceInput.start();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
