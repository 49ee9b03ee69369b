/*
 * Each memo operation becomes a list of deferred storage calls that run strictly one at a time.
 * inOrder() puts the list in a shared Sequence, and startNext() launches one write, continues from
 * a callback when it completes, and repeats until the list is used up or a write fails. Both
 * outcomes go through end(), which lowers the pending count, settles the promise and announces
 * local changes. The callbacks hold the Sequence and it holds the Progress, so a command can
 * outlive its MemoCommands, while finishPending() watches the shared count.
 */
#include "core/journal/memo_commands.h"

#include "core/common/when_finished.h"
#include "core/journal/hive_service.h"
#include "core/journal/local_change_notifier.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QPromise>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

// What the commands under way share with their MemoCommands.
struct MemoCommands::Progress {
    // Commands started and not yet ended.
    int pending = 0;
    LocalChangeNotifier localChanges;
};

// The writes of one command; `finished` counts those already on disk.
struct MemoCommands::Sequence {
    std::shared_ptr<Progress> progress;
    QPromise<void> promise;
    QList<Write> writes;
    qsizetype finished = 0;
};

// Runs once per command. The count drops before the promise settles, so code that reacts to the
// future synchronously already sees this command as ended.
void MemoCommands::end(const std::shared_ptr<Sequence> &sequence, std::exception_ptr error) {
    --sequence->progress->pending;
    if (error) {
        sequence->promise.setException(error);
    }
    sequence->promise.finish();
    // Counts successful writes only: if the second of three writes fails, `finished` is 1 and the
    // change is announced; if the first fails, or the list was empty, nothing is.
    if (sequence->finished > 0) {
        Q_EMIT sequence->progress->localChanges.changed();
    }
}

// `finished` doubles as the index of the next write. The writes are functions rather than futures
// because calling one starts it, which must not happen before its predecessor has succeeded.
void MemoCommands::startNext(const std::shared_ptr<Sequence> &sequence) {
    if (sequence->finished == sequence->writes.size()) {
        end(sequence, nullptr);
        return;
    }
    QFuture<void> write;
    try {
        // A write on a closed box throws before it returns a future.
        write = sequence->writes.at(sequence->finished)();
    } catch (...) {
        end(sequence, std::current_exception());
        return;
    }
    // The context is the application object, not a MemoCommands, so the chain goes on after its
    // owner is destroyed; the captured pointer keeps the sequence alive until then.
    whenFinished(write, QCoreApplication::instance(), [sequence](QFuture<void> done) {
        try {
            // The future is already finished, so this does not block; it rethrows the exception of
            // a failed write.
            done.waitForFinished();
        } catch (...) {
            end(sequence, std::current_exception());
            return;
        }
        ++sequence->finished;
        startNext(sequence);
    });
}

MemoCommands::MemoCommands(HiveService &journal)
    : m_journal(journal), m_progress(std::make_shared<Progress>()) {}

MemoCommands::~MemoCommands() = default;

QFuture<void> MemoCommands::inOrder(QList<Write> writes) {
    auto sequence = std::make_shared<Sequence>();
    sequence->progress = m_progress;
    sequence->writes = std::move(writes);
    sequence->promise.start();
    // Must precede startNext(): an empty list or a first write that throws ends the command inside
    // that call, and end() lowers the count again.
    ++m_progress->pending;
    QFuture<void> future = sequence->promise.future();
    startNext(sequence);
    return future;
}

// The writes capture the journal itself and copies of their arguments, never `this`, because they
// may run after this object is gone. The other commands do the same.
QFuture<void> MemoCommands::saveMemo(const Memo &memo, const std::optional<QString> &replacedId) {
    // The new version goes first: a failure later leaves two versions, never none.
    QList<Write> writes{[&journal = m_journal, memo] { return journal.addMemo(memo); }};
    // `replacedId` must differ from the id of `memo`, or the deletion would remove the version
    // just stored.
    if (replacedId) {
        const QString oldId = *replacedId;
        writes.append([&journal = m_journal, oldId] { return journal.deleteMemo(oldId); });
        writes.append([&journal = m_journal, oldId] { return journal.addTombstone(oldId); });
    }
    return inOrder(std::move(writes));
}

QFuture<Memo> MemoCommands::restoreMemo(const Memo &deleted) {
    Memo restored = deleted;
    restored.id = Memo::newId();
    // The origin stays the first id through repeated restores: "a" comes back as "b" with origin
    // "a", and "b" later as "c", still with origin "a".
    restored.originId = deleted.originId.value_or(deleted.id);
    // A failed save skips the continuation and its exception passes on to the returned future.
    return saveMemo(restored).then([restored] { return restored; });
}

QFuture<void> MemoCommands::deleteMemo(const Memo &memo) {
    // The tombstones follow the deletion: a tombstone written before a deletion that
    // fails would make peers and the calendar import drop a memo that is still here.
    const QString id = memo.id;
    QList<Write> writes{[&journal = m_journal, id] { return journal.deleteMemo(id); }};
    if (memo.calendarEventId) {
        const QString eventId = *memo.calendarEventId;
        writes.append(
            [&journal = m_journal, eventId] { return journal.addCalendarTombstone(eventId); });
    }
    writes.append([&journal = m_journal, id] { return journal.addTombstone(id); });
    return inOrder(std::move(writes));
}

QFuture<void> MemoCommands::addMemos(const QList<Memo> &memos) {
    QList<Write> writes;
    // There is no rollback: if the third of five memos fails, the first two stay stored and the
    // last two are not attempted.
    for (const Memo &memo : memos) {
        writes.append([&journal = m_journal, memo] { return journal.addMemo(memo); });
    }
    return inOrder(std::move(writes));
}

QFuture<void> MemoCommands::deleteMemos(const QList<Memo> &memos) {
    QList<Write> writes;
    // Deletion and record alternate, so a failure midway leaves at most one deleted memo without
    // its record.
    for (const Memo &memo : memos) {
        const QString id = memo.id;
        writes.append([&journal = m_journal, id] { return journal.deleteMemo(id); });
        writes.append([&journal = m_journal, id] { return journal.addTombstone(id); });
    }
    return inOrder(std::move(writes));
}

QFuture<void> MemoCommands::applyCalendarImport(const QList<Memo> &stored,
                                                const QList<Memo> &removed) {
    QList<Write> writes;
    // All stores come before the first removal, so a failed store means that nothing is deleted.
    for (const Memo &memo : stored) {
        writes.append([&journal = m_journal, memo] { return journal.addMemo(memo); });
    }
    for (const Memo &memo : removed) {
        const QString id = memo.id;
        writes.append([&journal = m_journal, id] { return journal.deleteMemo(id); });
        writes.append([&journal = m_journal, id] { return journal.addTombstone(id); });
    }
    return inOrder(std::move(writes));
}

QFuture<Memo> MemoCommands::setMediaSecured(const Memo &memo, const QString &mediaKey,
                                            bool secured) {
    Memo updated = memo;
    // Securing a key twice adds no duplicate, and releasing one removes every copy. The memo is
    // written even when the list did not change.
    if (!secured) {
        updated.securedMediaIndices.removeAll(mediaKey);
    } else if (!updated.securedMediaIndices.contains(mediaKey)) {
        updated.securedMediaIndices.append(mediaKey);
    }
    // The continuation runs in the application object's thread and falls back to the copy sent if
    // the memo can no longer be found.
    return inOrder({[&journal = m_journal, updated] { return journal.updateMemo(updated); }})
        .then(QCoreApplication::instance(), [&journal = m_journal, updated] {
            // updateMemo stamps the stored copy.
            return journal.getMemoById(updated.id).value_or(updated);
        });
}

LocalChangeNotifier &MemoCommands::localChanges() {
    return m_progress->localChanges;
}

bool MemoCommands::finishPending(int timeoutMs) {
    const Progress &progress = *m_progress;
    if (progress.pending > 0) {
        // A timeout of -1 never expires. With 0 the loop still runs until the first timer tick,
        // which gives waiting callbacks a chance.
        const QDeadlineTimer deadline(timeoutMs);
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (progress.pending == 0 || deadline.hasExpired()) {
                loop.quit();
            }
        });
        // Nothing wakes the loop when a command ends, so the count is polled every 10 ms.
        check.start(10);
        loop.exec();
    }
    return progress.pending == 0;
}
