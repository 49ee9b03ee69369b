/*
 * Converts sync messages, memo digests and tombstones to JSON objects and back. Reading goes
 * through small helpers that check one member each and describe the first failure, so a fromJson()
 * either returns a complete value or nothing. Type names come from one table that serves both
 * directions.
 */
#include "core/sync/sync_models.h"

#include "core/journal/memo.h"

#include <array>

namespace {

// Indexed by the enum's value, so the order must match SyncMessageType exactly: fileAck has value
// 5 and finds its name at index 5. A new type needs its entry at the same position in both.
const std::array<QString, 10> kTypeNames = {
    QStringLiteral("syncRequest"),  QStringLiteral("syncResponse"), QStringLiteral("memoData"),
    QStringLiteral("fileHeader"),   QStringLiteral("fileChunk"),    QStringLiteral("fileAck"),
    QStringLiteral("syncComplete"), QStringLiteral("error"),        QStringLiteral("ping"),
    QStringLiteral("pong"),
};

// Returns false so that a reader can report and leave in one statement; without an `error` the
// text is dropped.
bool fail(QString *error, const QString &text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// A required string member; false (and `error`) when missing or not a string.
bool readString(const QJsonObject &json, const QString &key, QString &out, QString *error) {
    const QJsonValue v = json.value(key);
    if (!v.isString()) {
        return fail(error, QStringLiteral("missing or non-string \"") + key + u'"');
    }
    out = v.toString();
    return true;
}

// A required memo id: a string that can key a memo in the store.
bool readId(const QJsonObject &json, const QString &key, QString &out, QString *error) {
    if (!readString(json, key, out, error)) {
        return false;
    }
    // The string is already in `out` when this check fails, so callers must discard the object on
    // false.
    if (!Memo::isStorableId(out)) {
        return fail(error, u'"' + key + QStringLiteral("\" is empty or longer than ") +
                               QString::number(Memo::kMaxIdBytes) + QStringLiteral(" bytes"));
    }
    return true;
}

}  // namespace

QString syncMessageTypeName(SyncMessageType type) {
    // at() throws for a value outside the table instead of reading past it.
    return kTypeNames.at(static_cast<size_t>(type));
}

std::optional<SyncMessageType> syncMessageTypeFromName(const QString &name) {
    for (size_t i = 0; i < kTypeNames.size(); ++i) {
        if (kTypeNames[i] == name) {
            return static_cast<SyncMessageType>(i);
        }
    }
    return std::nullopt;
}

QJsonObject SyncMessage::toJson() const {
    return {{QStringLiteral("type"), syncMessageTypeName(type)},
            {QStringLiteral("payload"), payload}};
}

std::optional<SyncMessage> SyncMessage::fromJson(const QJsonObject &json, QString *error) {
    const QJsonValue typeValue = json.value(QStringLiteral("type"));
    const auto type = syncMessageTypeFromName(typeValue.toString());
    if (!typeValue.isString() || !type) {
        // Through a variant, so that a type of the wrong kind still shows up in the text: a number
        // 7 gives "unknown message type: 7".
        fail(error, QStringLiteral("unknown message type: ") + typeValue.toVariant().toString());
        return std::nullopt;
    }
    const QJsonValue payload = json.value(QStringLiteral("payload"));
    if (!payload.isObject() && !payload.isNull() && !payload.isUndefined()) {
        fail(error, QStringLiteral("payload is not an object"));
        return std::nullopt;
    }
    // toObject() turns the null or absent payload let through above into an empty object.
    return SyncMessage{*type, payload.toObject()};
}

QJsonObject MemoDigest::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("createdAt"), createdAt}};
    if (updatedAt) {
        o.insert(QStringLiteral("updatedAt"), *updatedAt);
    }
    return o;
}

std::optional<MemoDigest> MemoDigest::fromJson(const QJsonObject &json, QString *error) {
    MemoDigest d;
    // The || stops at the first member that fails, so `error` names that one.
    if (!readId(json, QStringLiteral("id"), d.id, error) ||
        !readString(json, QStringLiteral("createdAt"), d.createdAt, error)) {
        return std::nullopt;
    }
    // Optional: a value that is not a string counts as absent rather than as an error, and
    // SyncMerge::stamp() then uses createdAt.
    if (const QJsonValue v = json.value(QStringLiteral("updatedAt")); v.isString()) {
        d.updatedAt = v.toString();
    }
    return d;
}

MemoDigest MemoDigest::fromMemo(const Memo &memo) {
    MemoDigest d;
    d.id = memo.id;
    // The local-time text is what compareStamps() later parses back into an instant.
    d.createdAt = memo.createdAt.toLocal().toIsoString();
    if (memo.updatedAt) {
        d.updatedAt = memo.updatedAt->toLocal().toIsoString();
    }
    return d;
}

QJsonObject Tombstone::toJson() const {
    return {{QStringLiteral("memoId"), memoId}, {QStringLiteral("deletedAt"), deletedAt}};
}

std::optional<Tombstone> Tombstone::fromJson(const QJsonObject &json, QString *error) {
    Tombstone t;
    if (!readId(json, QStringLiteral("memoId"), t.memoId, error) ||
        !readString(json, QStringLiteral("deletedAt"), t.deletedAt, error)) {
        return std::nullopt;
    }
    return t;
}
