#pragma once

#include "core/journal/memo.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The messages from the sync workers to the user-interface side, which applies them in
// arrival order: one struct per kind, `kKind` being the name logs give it.
namespace SyncWorkerMessages {

// The listener is open under this handle.
struct ListenerHandle {
    static constexpr char kKind[] = "listenerHandle";
    qint64 lnHandle = 0;
    friend bool operator==(const ListenerHandle &, const ListenerHandle &) = default;
};

// Ends the exchange as failed.
struct Error {
    static constexpr char kKind[] = "error";
    QString message;
    friend bool operator==(const Error &, const Error &) = default;
};

// The peer's password data; `changedAt` absent when the peer sent none.
struct ImportSecurityData {
    static constexpr char kKind[] = "importSecurityData";
    QString salt;
    QString hash;
    std::optional<QString> changedAt;
    friend bool operator==(const ImportSecurityData &, const ImportSecurityData &) = default;
};

struct ApplyTombstone {
    static constexpr char kKind[] = "applyTombstone";
    QString memoId;
    friend bool operator==(const ApplyTombstone &, const ApplyTombstone &) = default;
};

// Memos the peer sent, in the order they came, to be stored in one write. Read on the
// worker so the main side does not parse them again.
struct StoreMemos {
    static constexpr char kKind[] = "storeMemos";
    QList<Memo> memos;
    friend bool operator==(const StoreMemos &, const StoreMemos &) = default;
};

// A verified file of memo `memoId` waiting inside the base path at `tempPath`, to be moved
// to the relative attachment path `path`.
struct StoreFile {
    static constexpr char kKind[] = "storeFile";
    QString memoId;
    QString path;
    QString tempPath;
    friend bool operator==(const StoreFile &, const StoreFile &) = default;
};

struct Progress {
    static constexpr char kKind[] = "progress";
    int totalMemos = 0;
    int sentMemos = 0;
    int receivedMemos = 0;
    int totalFiles = 0;
    int transferredFiles = 0;
    friend bool operator==(const Progress &, const Progress &) = default;
};

// Ends the exchange as done.
struct SyncCompleted {
    static constexpr char kKind[] = "syncCompleted";
    friend bool operator==(const SyncCompleted &, const SyncCompleted &) = default;
};

// Ends the exchange: the peer could not be reached.
struct PeerOffline {
    static constexpr char kKind[] = "peer_offline";
    friend bool operator==(const PeerOffline &, const PeerOffline &) = default;
};

}  // namespace SyncWorkerMessages

using SyncWorkerMessage =
    std::variant<SyncWorkerMessages::ListenerHandle, SyncWorkerMessages::Error,
                 SyncWorkerMessages::ImportSecurityData, SyncWorkerMessages::ApplyTombstone,
                 SyncWorkerMessages::StoreMemos, SyncWorkerMessages::StoreFile,
                 SyncWorkerMessages::Progress, SyncWorkerMessages::SyncCompleted,
                 SyncWorkerMessages::PeerOffline>;

inline QString kindOf(const SyncWorkerMessage &message) {
    return std::visit([](const auto &m) { return QString::fromLatin1(m.kKind); }, message);
}
