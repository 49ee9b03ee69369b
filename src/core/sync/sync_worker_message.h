#pragma once

#include <QString>

// Messages from the sync workers to the user-interface side: QVariantMaps whose "type"
// names the kind. The user-interface side applies them in arrival order.
//
//   "listenerHandle"      "lnHandle": listener handle (qint64)
//   "error"               "message": text
//   "importSecurityData"  "salt", "hash": text; "changedAt": text or absent
//   "applyTombstone"      "memoId"
//   "storeMemo"           "memo": memo sync object (QJsonObject)
//   "storeFile"           "path": relative attachment path; "tempPath": the verified
//                         file waiting inside the base path, to be moved to "path"
//   "progress"            "totalMemos", "sentMemos", "receivedMemos", "totalFiles",
//                         "transferredFiles": integers
//   "syncCompleted"       -
//   "peer_offline"        -
namespace SyncWorkerMessage {

inline const QString kType = QStringLiteral("type");

inline const QString kListenerHandle = QStringLiteral("listenerHandle");
inline const QString kError = QStringLiteral("error");
inline const QString kImportSecurityData = QStringLiteral("importSecurityData");
inline const QString kApplyTombstone = QStringLiteral("applyTombstone");
inline const QString kStoreMemo = QStringLiteral("storeMemo");
inline const QString kStoreFile = QStringLiteral("storeFile");
inline const QString kProgress = QStringLiteral("progress");
inline const QString kSyncCompleted = QStringLiteral("syncCompleted");
inline const QString kPeerOffline = QStringLiteral("peer_offline");

inline const QString kLnHandle = QStringLiteral("lnHandle");
inline const QString kMessage = QStringLiteral("message");
inline const QString kSalt = QStringLiteral("salt");
inline const QString kHash = QStringLiteral("hash");
inline const QString kChangedAt = QStringLiteral("changedAt");
inline const QString kMemoId = QStringLiteral("memoId");
inline const QString kMemo = QStringLiteral("memo");
inline const QString kPath = QStringLiteral("path");
inline const QString kTempPath = QStringLiteral("tempPath");

}  // namespace SyncWorkerMessage
