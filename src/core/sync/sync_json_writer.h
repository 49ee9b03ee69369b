#pragma once

#include <QByteArray>
#include <QJsonObject>

struct Memo;

// Compact JSON text of sync objects with their members in the protocol's order:
// "type" before "payload", the memo sync object's keys in their field order, digests,
// tombstones, file headers and peer devices in the order they are listed. QJsonDocument
// would sort keys alphabetically. Keys the protocol does not list follow the known ones,
// alphabetically. The text is UTF-8; nulls stay nulls.
class SyncJsonWriter {
public:
    static QByteArray encode(const QJsonObject &object);
    // Appends the text to `out`, so a buffer that keeps its capacity serves many objects.
    static void append(QByteArray &out, const QJsonObject &object);
    // Appends the memoData message of `memo`: the text append() gives the message whose
    // payload holds memo.toSyncJson(), without building that object.
    static void appendMemoData(QByteArray &out, const Memo &memo);
};
