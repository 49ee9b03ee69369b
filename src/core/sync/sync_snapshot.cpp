/*
 * Gathers the storage data a sync exchange needs into one value and derives digests, id sets and
 * JSON from it. take() fills the fields, and the const methods compute their results anew at each
 * call without caching. Memos stay records until memoAt() builds one. The static readers turn JSON
 * arrays back into digests and ids, dropping entries that do not parse.
 */
#include "core/sync/sync_snapshot.h"

#include "core/journal/hive_service.h"
#include "core/journal/stored_memo.h"
#include "core/security/password_store.h"
#include "core/sync/media_transfer.h"
#include "core/tailnet/peer_directory.h"

SyncSnapshot SyncSnapshot::take(const HiveService &journal, PeerDirectory &peers,
                                const PasswordStore &passwords) {
    SyncSnapshot s;
    s.basePath = journal.paths().basePath();
    // Records, not memos or their sync objects: a worker builds and encodes a memo only
    // when it needs it.
    s.memos = journal.getAllMemoRecords();
    s.tombstones = journal.getAllTombstones();
    s.deviceId = peers.getDeviceId();
    s.deviceName = peers.getDeviceName();
    s.pbkdf2Salt = passwords.getPbkdf2Salt();
    s.passwordHash = passwords.getPasswordHash();
    s.passwordChangedAt = passwords.getPasswordChangedAt();
    return s;
}

// Builds each memo in turn to check its files, so the cost grows with the journal. With three
// memos of which one lacks a file, the result holds two digests: a position here is not a position
// in `memos`.
QList<MemoDigest> SyncSnapshot::completeDigests() const {
    QList<MemoDigest> digests;
    digests.reserve(memos.size());
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const Memo m = memoAt(i);
        if (MediaTransfer::hasAllMediaFiles(m, basePath)) {
            digests.append(MemoDigest::fromMemo(m));
        }
    }
    return digests;
}

QSet<QString> SyncSnapshot::tombstoneIds() const {
    QSet<QString> ids;
    ids.reserve(tombstones.size());
    for (auto it = tombstones.cbegin(); it != tombstones.cend(); ++it) {
        ids.insert(it.key());
    }
    return ids;
}

QJsonArray SyncSnapshot::tombstonesJson() const {
    QJsonArray array;
    // QMap iterates in key order, so the array is sorted by memo id.
    for (auto it = tombstones.cbegin(); it != tombstones.cend(); ++it) {
        array.append(Tombstone{it.key(), it.value()}.toJson());
    }
    return array;
}

void SyncSnapshot::addSecurityKeys(QJsonObject &payload) const {
    // A value not held leaves its key out, and postSecurityData() relies on that: it looks for the
    // salt and hash keys before importing anything.
    if (pbkdf2Salt) {
        payload.insert(QStringLiteral("pbkdf2Salt"), *pbkdf2Salt);
    }
    if (passwordHash) {
        payload.insert(QStringLiteral("passwordHash"), *passwordHash);
    }
    if (passwordChangedAt) {
        payload.insert(QStringLiteral("passwordChangedAt"), *passwordChangedAt);
    }
}

QHash<QString, qsizetype> SyncSnapshot::memoIndex() const {
    QHash<QString, qsizetype> index;
    index.reserve(memos.size());
    for (qsizetype i = 0; i < memos.size(); ++i) {
        // Reads the id from the record without building the memo. Should two records share an id,
        // the later position wins.
        index.insert(memos[i].recordAs<StoredMemo>()->id(), i);
    }
    return index;
}

Memo SyncSnapshot::memoAt(qsizetype index) const {
    // `index` must lie between 0 and memos.size() - 1; positions from memoIndex() of the same
    // snapshot do.
    return memos[index].recordAs<StoredMemo>()->toMemo();
}

QJsonArray SyncSnapshot::digestsJson(const QList<MemoDigest> &digests) {
    QJsonArray array;
    for (const MemoDigest &d : digests) {
        array.append(d.toJson());
    }
    return array;
}

QList<MemoDigest> SyncSnapshot::digestsFromJson(const QJsonArray &array) {
    QList<MemoDigest> digests;
    digests.reserve(array.size());
    for (const QJsonValue &v : array) {
        // toObject() gives an empty object for a value of another type, so a stray number goes
        // through fromJson() like any other entry.
        if (auto d = MemoDigest::fromJson(v.toObject())) {
            digests.append(std::move(*d));
        }
    }
    return digests;
}

QSet<QString> SyncSnapshot::tombstoneIdsFromJson(const QJsonArray &array) {
    QSet<QString> ids;
    for (const QJsonValue &v : array) {
        if (auto t = Tombstone::fromJson(v.toObject())) {
            ids.insert(t->memoId);
        }
    }
    return ids;
}
