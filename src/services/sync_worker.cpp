#include "services/sync_worker.h"

#include "services/media_transfer.h"
#include "services/sync_worker_message.h"
#include "utils/tarno_error.h"

SyncWorker::SyncWorker(std::shared_ptr<const TailscaleFFI> ffi, int64_t node,
                       SyncSnapshot snapshot, QObject *parent)
    : QThread(parent), m_ffi(std::move(ffi)), m_node(node), m_snapshot(std::move(snapshot)) {}

void SyncWorker::postType(const QString &type) { post({{SyncWorkerMessage::kType, type}}); }

void SyncWorker::postError(const QString &text) {
    post({{SyncWorkerMessage::kType, SyncWorkerMessage::kError},
          {SyncWorkerMessage::kMessage, text}});
}

QString SyncWorker::errorText(const std::exception &e) {
    const auto *tarno = dynamic_cast<const TarnoError *>(&e);
    return tarno ? tarno->message() : QString::fromLocal8Bit(e.what());
}

void SyncWorker::receiveMedia(SyncProtocol &protocol) {
    MediaTransfer::receiveMediaFiles(
        protocol, m_snapshot.basePath, [this](const QString &path, const QString &tempPath) {
            post({{SyncWorkerMessage::kType, SyncWorkerMessage::kStoreFile},
                  {SyncWorkerMessage::kPath, path},
                  {SyncWorkerMessage::kTempPath, tempPath}});
        });
}
