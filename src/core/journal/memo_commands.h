#pragma once

#include "core/journal/memo.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class HiveService;
class LocalChangeNotifier;

// The user's memo operations that take more than one storage write. A command runs its
// writes one after the other and returns one future: it finishes once the last write is
// on disk, or fails with the first failing write's error, and no later write is started.
// The writes are ordered so that a failure never leaves a deletion record behind for a
// memo that is still stored (peers would delete it), and never loses both versions of an
// edited memo. The application makes one and lends it to the screens and services that
// change memos. Used on the user-interface thread only; a command still under way when
// its MemoCommands is destroyed runs to its end, so `journal` must outlive both.
class MemoCommands {
public:
    explicit MemoCommands(HiveService &journal);
    ~MemoCommands();
    MemoCommands(const MemoCommands &) = delete;
    MemoCommands &operator=(const MemoCommands &) = delete;

    // Stores `memo`. When it is the edited version of the memo `replacedId`, then deletes
    // that memo and records its deletion for peers; `memo` stays stored even when retiring
    // the old version fails.
    QFuture<void> saveMemo(const Memo &memo,
                           const std::optional<QString> &replacedId = std::nullopt);
    // Deletes `memo`, then writes the calendar tombstone of its event when it is an event
    // memo, then records the deletion for peers.
    QFuture<void> deleteMemo(const Memo &memo);
    // Brings a deleted memo back as a new version of it (a new id, the same origin), so
    // peers that already saw the deletion receive it again. Gives the memo as stored.
    QFuture<Memo> restoreMemo(const Memo &deleted);
    // Stores the memos in order (the occurrences of a recurring event).
    QFuture<void> addMemos(const QList<Memo> &memos);
    // Deletes the memos in order, each followed by its deletion record for peers. Writes
    // no calendar tombstone: the memos' event stays in the calendar (occurrences of a
    // recurring event share it with the rest of their series).
    QFuture<void> deleteMemos(const QList<Memo> &memos);
    // Applies a calendar import: stores the new and the refreshed memos (each under its
    // own id), then deletes the removed ones, each followed by its deletion record for
    // peers.
    QFuture<void> applyCalendarImport(const QList<Memo> &stored, const QList<Memo> &removed);
    // Adds `mediaKey` ("img:0", ...) to the memo's secured media or removes it, and stores
    // the memo in place. Gives the memo as stored.
    QFuture<Memo> setMediaSecured(const Memo &memo, const QString &mediaKey, bool secured);

    // The journal the commands write to, where their callers read memos.
    HiveService &journal() const { return m_journal; }

    // Told once per command that wrote anything, even when a later write of it failed:
    // what reached the disk is what peers should see.
    LocalChangeNotifier &localChanges();

    // Runs the event loop until every command under way has ended or `timeoutMs` has
    // passed; whether none is left. Commands continue from the event loop, so the end of
    // the program calls this before it closes the boxes.
    bool finishPending(int timeoutMs);

private:
    struct Progress;
    struct Sequence;
    using Write = std::function<QFuture<void>()>;

    // Runs `writes` one after the other as one command.
    QFuture<void> inOrder(QList<Write> writes);
    static void startNext(const std::shared_ptr<Sequence> &sequence);
    static void end(const std::shared_ptr<Sequence> &sequence, std::exception_ptr error);
    HiveService &m_journal;
    // Shared with the commands under way, which may outlive this object.
    std::shared_ptr<Progress> m_progress;
};
