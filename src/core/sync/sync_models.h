#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

struct Memo;

// Wire types of the sync protocol (sync_format.h). Each converts from and to the JSON
// object that travels; conversions from JSON return nothing (with `error` set when
// given) for an object this side cannot read.

// Declared order is the protocol's; the JSON carries the name.
enum class SyncMessageType {
    syncRequest,
    syncResponse,
    memoData,
    fileHeader,
    fileChunk,  // never sent: file bytes travel in chunk frames
    fileAck,
    syncComplete,
    error,  // never sent
    ping,
    pong,
};

QString syncMessageTypeName(SyncMessageType type);
std::optional<SyncMessageType> syncMessageTypeFromName(const QString &name);

struct SyncMessage {
    SyncMessageType type = SyncMessageType::ping;
    QJsonObject payload;

    QJsonObject toJson() const;
    // A missing or null payload reads as an empty object; an unknown type fails.
    static std::optional<SyncMessage> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const SyncMessage &) const = default;
};

// What a peer needs to decide whether to ask for a memo.
struct MemoDigest {
    QString id;
    QString createdAt;
    std::optional<QString> updatedAt;  // the key is left out when absent

    QJsonObject toJson() const;
    static std::optional<MemoDigest> fromJson(const QJsonObject &json, QString *error = nullptr);
    // The memo's "id", "createdAt" and "updatedAt" as its sync object (Memo::toSyncJson)
    // carries them.
    static MemoDigest fromMemo(const Memo &memo);

    bool operator==(const MemoDigest &) const = default;
};

// A deleted memo, with the local time of its deletion.
struct Tombstone {
    QString memoId;
    QString deletedAt;

    QJsonObject toJson() const;
    static std::optional<Tombstone> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const Tombstone &) const = default;
};
