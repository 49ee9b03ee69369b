#pragma once

#include "services/box/box_key.h"
#include "services/box/box_value.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class BoxAdapterRegistry;
class BoxFileWriter;

using BoxIndex = std::map<BoxKey, BoxValue>;

// One open box: every live key with its decoded value in memory, changes appended
// to the box file as frames.
//
// Reads are served from the index and see every write at once. A write returns a
// future that finishes on the box's thread once its frames are appended and synced
// to disk, or fails with BoxError after its index changes were undone. Writes of one
// box are applied to the file strictly in order; a write that arrives while a sync
// runs shares the next one. The index is used only from the thread that opened the box.
class Box : public QObject {
    Q_OBJECT

public:
    ~Box() override;

    const QString &name() const { return m_name; }
    bool isOpen() const { return m_open; }

    qsizetype length() const;
    bool containsKey(const BoxKey &key) const;
    std::optional<BoxValue> get(const BoxKey &key) const;
    QList<BoxKey> keys() const;
    QList<BoxValue> values() const;
    // Live keys and values, in key order.
    const BoxIndex &entries() const;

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

    QString m_name;
    bool m_open = false;
    BoxIndex m_index;
    std::unique_ptr<BoxFileWriter> m_writer;
};
