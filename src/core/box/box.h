#pragma once

#include "core/box/box_key.h"
#include "core/box/box_repair.h"
#include "core/box/box_value.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QVarLengthArray>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class BoxAdapterRegistry;
class BoxFileWriter;
struct BoxChange;
class BoxLockFile;
struct BoxFrameSlot;
struct BoxParsedFrame;

using BoxIndex = std::map<BoxKey, BoxValue>;

// One open box: every live key with its decoded value in memory, changes appended
// to the box file as frames.
//
// Reads are served from the index and see every write at once. A write returns a
// future that finishes on the box's thread once its frames are appended and synced
// to disk, or fails with BoxError after its index changes were undone. Writes of one
// box are applied to the file strictly in order; a write that arrives while a sync
// runs shares the next one. The index is used only from the thread that opened the box.
// Every operation on a closed box throws BoxError "Box has already been closed.".
class Box : public QObject {
    Q_OBJECT

public:
    ~Box() override;

    const QString &name() const { return m_name; }
    bool isOpen() const { return m_open; }
    // Set when the last open salvaged a damaged file.
    const std::optional<BoxRepair> &repair() const { return m_repair; }

    qsizetype length() const;
    bool containsKey(const BoxKey &key) const;
    std::optional<BoxValue> get(const BoxKey &key) const;
    QList<BoxKey> keys() const;
    QList<BoxValue> values() const;
    // Live keys and values, in key order.
    const BoxIndex &entries() const;
    // The values of up to `count` live keys that follow `after` (from the first key when
    // none), in key order: a copy of the values taken a slice at a time, each resuming
    // after the last key of the one before, as the index may change in between.
    QList<BoxValue> valuesAfter(const std::optional<BoxKey> &after, qsizetype count) const;

    QFuture<void> put(const BoxKey &key, const BoxValue &value);
    QFuture<void> putAll(const QList<std::pair<BoxKey, BoxValue>> &entries);
    // Deleting an absent key writes nothing and completes at once.
    QFuture<void> remove(const BoxKey &key);
    QFuture<void> removeAll(const QList<BoxKey> &keys);
    QFuture<void> compact();
    QFuture<void> clear();
    // Finishes once every write issued before it has finished.
    QFuture<void> flush();

    // Waits for pending writes, releases the lock and deletes the lock file.
    void close();

private:
    friend class BoxStore;
    Box(QString name, QObject *parent);

    // How to take one change back if its append fails.
    struct Undo {
        BoxKey key = 0u;  // QVarLengthArray default-constructs when it grows
        std::optional<BoxValue> previous;
    };
    // A put changes one key: its undo is kept inline, without an allocation of its own.
    struct PendingWrite {
        quint64 ticket = 0;
        QPromise<void> promise;
        QVarLengthArray<Undo, 1> undo;
        bool clears = false;
    };
    // For each key, the pending writes that change it, oldest first, with each one's
    // first change of the key. Built only when a write fails.
    using LaterChanges = QHash<BoxKey, std::vector<std::pair<quint64, Undo *>>>;
    struct Outcome {
        quint64 ticket = 0;
        QString error;
    };

    // Locks, repairs and loads the box file of `directory`. Throws BoxError.
    void open(const QString &directory, const BoxAdapterRegistry *registry);
    // Fills the index and `liveFrames` from the frames of the file; returns the dead frames.
    qint64 buildIndex(std::vector<std::vector<BoxParsedFrame>> &parsed,
                      std::vector<BoxFrameSlot> &liveFrames);
    void ensureOpen() const;
    // Null values delete their keys.
    QFuture<void> write(std::span<const std::pair<const BoxKey *, const BoxValue *>> changes);
    quint64 startPending(PendingWrite pending, QFuture<void> &future);
    // The first pending write issued after `ticket`.
    std::deque<PendingWrite>::iterator laterWrites(quint64 ticket);
    void rollBack(const PendingWrite &pending, const LaterChanges &later);
    LaterChanges pendingChanges();
    // Called on the writer thread.
    void receiveOutcomes(QList<Outcome> &&outcomes);
    void deliverOutcomes();

    QString m_name;
    bool m_open = false;
    std::optional<BoxRepair> m_repair;
    BoxIndex m_index;
    const BoxAdapterRegistry *m_registry = nullptr;
    std::unique_ptr<BoxLockFile> m_lock;
    std::vector<BoxChange> m_changes;  // the write being issued; kept for its capacity
    std::unique_ptr<BoxFileWriter> m_writer;

    quint64 m_nextTicket = 1;
    // Oldest first; the writer reports outcomes in this order, so they finish at the front.
    std::deque<PendingWrite> m_pending;

    std::mutex m_outcomesMutex;  // guards m_outcomes
    QList<Outcome> m_outcomes;
};
