#pragma once

#include "core/box/box_value.h"
#include "core/journal/memo.h"
#include "core/sync/sync_models.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

class HiveService;
class PasswordStore;
class PeerDirectory;

// What a sync worker knows of this device: a copy taken on the user-interface thread
// when the worker starts, so the worker never touches the storage.
struct SyncSnapshot {
    QString basePath;
    // The memo box's records (StoredMemo), in store order: shared with the box, not
    // copied, so taking a snapshot of a large journal does not hold up the interface.
    QList<BoxValue> memos;
    QMap<QString, QString> tombstones;  // memo id -> local deletion time
    QString deviceId;
    QString deviceName;
    std::optional<QString> pbkdf2Salt;
    std::optional<QString> passwordHash;
    std::optional<QString> passwordChangedAt;

    // Reads the storage, the password data from `passwords`; user-interface thread only.
    static SyncSnapshot take(const HiveService &journal, PeerDirectory &peers,
                             const PasswordStore &passwords);

    // Digests of the memos whose attachment files are all present, in memo order;
    // a memo with a missing file is not announced, so a peer sends it again.
    QList<MemoDigest> completeDigests() const;
    QSet<QString> tombstoneIds() const;
    QJsonArray tombstonesJson() const;
    // Adds "pbkdf2Salt", "passwordHash" and "passwordChangedAt", each only when held.
    void addSecurityKeys(QJsonObject &payload) const;
    // Position in `memos` by memo id.
    QHash<QString, qsizetype> memoIndex() const;
    Memo memoAt(qsizetype index) const;

    static QJsonArray digestsJson(const QList<MemoDigest> &digests);
    // Reads an array of digest objects; entries that are not digests are skipped.
    static QList<MemoDigest> digestsFromJson(const QJsonArray &array);
    static QSet<QString> tombstoneIdsFromJson(const QJsonArray &array);
};
