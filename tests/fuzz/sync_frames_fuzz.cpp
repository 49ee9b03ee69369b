// A peer's byte stream, as sync reads it: message frames with every decoder under them,
// chunk frames, or a whole media sequence. Nothing may crash, allocate past the frame
// caps, accept an id that storage refuses, or write outside the attachment folders.
#include "core/journal/memo.h"
#include "core/sync/media_transfer.h"
#include "core/sync/sync_format.h"
#include "core/sync/sync_models.h"
#include "core/sync/sync_protocol.h"
#include "core/sync/sync_protocol_error.h"
#include "core/tailnet/tailscale_ffi.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

// The bytes the fake bridge hands out, in reads of whatever size sync asks for.
struct Stream {
    // The next unread byte. It points into the input of the current call, so it is valid only
    // until that call returns.
    const uint8_t *data = nullptr;
    size_t left = 0;
};
// The bridge's calls are plain function pointers that cannot capture anything, so the current
// input reaches them through this variable. It is set anew for each input.
thread_local Stream stream;

// Hands out at most len bytes and moves the stream on. With 10 bytes left and len 4, the calls
// give 4, 4 and 2 bytes and then -1, which tells the protocol that nothing more will come.
int32_t readStream(int64_t, uint8_t *buf, int32_t len, int64_t) {
    if (stream.left == 0 || len < 1) {
        return -1;
    }
    const size_t n = std::min(stream.left, static_cast<size_t>(len));
    std::memcpy(buf, stream.data, n);
    stream.data += n;
    stream.left -= n;
    return static_cast<int32_t>(n);
}

// Reports everything as sent and keeps nothing, so answers that sync writes while reading never
// hold it up.
int32_t writeSink(int64_t, const uint8_t *, int32_t len, int64_t) {
    return len;
}

std::shared_ptr<const TailscaleFFI> fakeBridge() {
    TailscaleFFI::Calls calls;
    calls.read = &readStream;
    calls.write = &writeSink;
    return std::make_shared<TailscaleFFI>(calls);
}

// Offers objects at any depth to all three decoders, whatever message they came in, so a memo
// inside an array or another object is tried too. An empty result means the decoder refused the
// object; a result must carry a storable id.
void decodeValue(const QJsonValue &value) {
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            decodeValue(item);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QJsonObject object = value.toObject();
    if (const auto memo = Memo::fromSyncJson(object)) {
        FuzzSupport::require(Memo::isStorableId(memo->id), "decoded memo id is storable");
        MediaTransfer::collectMediaPaths(*memo);
    }
    if (const auto digest = MemoDigest::fromJson(object)) {
        FuzzSupport::require(Memo::isStorableId(digest->id), "decoded digest id is storable");
    }
    if (const auto tombstone = Tombstone::fromJson(object)) {
        FuzzSupport::require(Memo::isStorableId(tombstone->memoId),
                             "decoded tombstone id is storable");
    }
    // Members are walked even when the object itself was decoded, as it may hold further objects.
    for (const QJsonValue &member : object) {
        decodeValue(member);
    }
}

// Has no normal end: a SyncProtocolError from the protocol leaves the loop and is caught by the
// fuzz entry point. readChunks works the same way.
void readMessages(SyncProtocol &protocol) {
    for (;;) {
        const SyncMessage message = protocol.readMessage();
        decodeValue(message.payload);
    }
}

void readChunks(SyncProtocol &protocol) {
    for (;;) {
        const SyncProtocol::Chunk chunk = protocol.readChunk();
        FuzzSupport::require(chunk.data.size() <= SyncFormat::kMaxChunkBytes, "chunk within cap");
    }
}

// Compares absolute paths as text. The added slash keeps /x/data2 from counting as inside /x/data;
// the root itself does not count as inside either.
bool inside(const QString &root, const QString &path) {
    const QString canonical = QFileInfo(path).absoluteFilePath();
    return canonical.startsWith(QDir(root).absolutePath() + u'/');
}

void receiveMedia(SyncProtocol &protocol) {
    QTemporaryDir sandbox;
    // The data folder lies one level below the temporary root, so a file that lands just outside
    // it is still found by the walk at the end.
    const QString base = QDir(sandbox.path()).filePath(QStringLiteral("data"));
    QDir().mkpath(base);
    try {
        MediaTransfer::receiveMediaFiles(
            protocol, base, [&base](const QString &path, const QString &tempPath) {
                FuzzSupport::require(MediaTransfer::isSyncablePath(path),
                                     "only attachment paths are handed over");
                FuzzSupport::require(inside(MediaTransfer::incomingDirectory(base), tempPath),
                                     "temporary files stay in the incoming folder");
                // The callback is left with the received file and deletes it, as nothing here
                // stores attachments.
                QFile::remove(tempPath);
            });
    } catch (const SyncProtocolError &) {
    }
    // Also runs after a broken transfer, since the error is caught above: half a sequence must
    // keep to the data folder too. Hidden entries are listed so that none is missed.
    QDirIterator it(sandbox.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        FuzzSupport::require(path == base || inside(base, path),
                             "nothing written beside the data folder");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Without a first byte there is no mode to choose.
    if (size < 1) {
        return 0;
    }
    FuzzSupport::ensureApplication();
    static const std::shared_ptr<const TailscaleFFI> bridge = fakeBridge();
    stream = {data + 1, size - 1};
    SyncProtocol protocol(bridge, 1, 1);
    try {
        // The first byte picks the reader and the rest is the stream: 9 % 3 = 0 reads messages, 7
        // % 3 = 1 reads chunks and 5 % 3 = 2 receives media.
        switch (data[0] % 3) {
            case 0:
                readMessages(protocol);
                break;
            case 1:
                readChunks(protocol);
                break;
            default:
                receiveMedia(protocol);
                break;
        }
    } catch (const SyncProtocolError &) {
    }
    return 0;
}
