#pragma once

#include <sys/resource.h>
#include <csignal>

#include <QtGlobal>

// A file-size limit for this process, so that writes past it fail part way through as
// they would on a full disk (SIGXFSZ is ignored meanwhile). Lifted when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { lift(); }
    bool active() const { return m_active; }
    void lift() {
        if (m_active) {
            setrlimit(RLIMIT_FSIZE, &m_saved);
            std::signal(SIGXFSZ, m_signal);
            m_active = false;
        }
    }

private:
    rlimit m_saved{};
    void (*m_signal)(int);
    bool m_active = false;
};
