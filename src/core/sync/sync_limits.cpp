/*
 * Turns the limits into points on Qt's deadline clock: one fixed for the exchange, one renewed per
 * frame.
 */
#include "core/sync/sync_limits.h"

#include <QDeadlineTimer>

SyncDeadlines::SyncDeadlines(const SyncLimits &limits)
    : m_messageMs(limits.messageTimeout.count()),
      m_exchangeDeadline(nowMs() + limits.exchangeTimeout.count()) {}

void SyncDeadlines::frameStarted() {
    m_frameDeadline = nowMs() + m_messageMs;
}

void SyncDeadlines::frameEnded() {
    m_frameDeadline = 0;
}

bool SyncDeadlines::isOverdue() const {
    const qint64 now = nowMs();
    // Loaded once, so a frame ending between the two tests cannot make 0 look overdue.
    const qint64 frame = m_frameDeadline.load();
    return now > m_exchangeDeadline || (frame != 0 && now > frame);
}

qint64 SyncDeadlines::nowMs() {
    return QDeadlineTimer::current().deadline();
}
