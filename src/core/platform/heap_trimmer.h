#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <memory>

// Hands heap memory the program has freed back to the system. The C library keeps freed
// blocks in its arenas for reuse, so after start-up and after browsing days, tens of
// megabytes can sit there unused yet resident. Every two seconds, unless the user has
// given input since the last time, a check off the interface thread measures the free
// space in the arenas; once the heap has been quiet since the last check and that space
// has grown by a few megabytes since the last trim, it trims. Does nothing where the C
// library offers no way to do this.
class HeapTrimmer : public QObject {
public:
    explicit HeapTrimmer(QObject *parent = nullptr);

    // One check, on the calling thread: true when it trimmed.
    bool checkNow();

    static constexpr int kIntervalMs = 2000;
    static constexpr size_t kThresholdBytes = size_t{8} << 20;
    // Free space that moved less than this between two checks counts as quiet.
    static constexpr size_t kQuietBytes = size_t{1} << 20;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct State;
    std::shared_ptr<State> m_state;
    QTimer m_timer;
    QElapsedTimer m_sinceInput;  // invalid until the first input
};
