#pragma once

#include "core/box/box_codec.h"

#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// One intact frame of a box file.
struct BoxParsedFrame {
    qint64 offset = 0;
    quint32 length = 0;
    BoxKey key = BoxKey(0u);
    std::optional<BoxValue> value;  // absent: the frame deletes the key
};

// Frames in file order, in the chunks the threads that decoded them filled.
using BoxParsedChunks = std::vector<std::vector<BoxParsedFrame>>;

// Splits the bytes of a box file into frames and decodes them, without touching disk.
// Damage is reported, not repaired: the caller decides what to do with the file.
class BoxFileParser {
public:
    struct DamagedRange {
        qint64 offset = 0;
        qint64 length = 0;
    };

    struct Report {
        // Damaged bytes that intact frames follow; those frames were still delivered.
        QList<DamagedRange> skipped;
        // Where a damaged tail begins: no intact frame follows it. -1 when the file ends
        // cleanly.
        qint64 tornTailOffset = -1;
        qint64 frameCount = 0;

        bool isClean() const { return skipped.isEmpty() && tornTailOffset < 0; }
        qint64 skippedBytes() const;
    };

    // Told of file ranges the parse has finished reading, so that their memory can go.
    using Release = std::function<void(qint64 from, qint64 to)>;

    explicit BoxFileParser(const BoxAdapterRegistry *registry, Release release = {})
        : m_registry(registry), m_release(std::move(release)) {}

    // Delivers every intact frame in file order. After a damaged frame, parsing goes on
    // at the next offset that holds a frame with a plausible length and a correct
    // checksum. Throws BoxError when a frame with a correct checksum cannot be decoded.
    // A large file is checked and decoded on several threads (the registry's adapters
    // must allow that); `onFrame` is called on the calling thread.
    Report parse(QByteArrayView data, const std::function<void(BoxParsedFrame &&)> &onFrame) const;
    // The same frames, kept where they were decoded instead of handed over one by one, so a
    // large file's frames are neither moved nor copied into one array. Throws as parse().
    BoxParsedChunks parseAll(QByteArrayView data, Report &report) const;

    // The length of the intact frame at `offset`, or 0 when there is none.
    static quint32 intactFrameLength(QByteArrayView data, qint64 offset);

private:
    static qint64 findNextFrame(QByteArrayView data, qint64 from);
    BoxParsedFrame decodeFrame(QByteArrayView data, qint64 offset, quint32 length) const;
    // Checks and decodes, on several threads, the frames that the length fields chain
    // together from offset 0, and appends them, a chunk per thread, up to the first that is
    // damaged or cannot be decoded. Returns where one-by-one parsing must go on.
    qint64 parseChain(QByteArrayView data, BoxParsedChunks &chunks) const;
    // Parses one frame at a time from `pos` to the end.
    void parseRest(QByteArrayView data, qint64 pos, Report &report,
                   const std::function<void(BoxParsedFrame &&)> &onFrame) const;

    // Calls m_release for [from, to) once that range has grown to a stride.
    void releaseBehind(qint64 &from, qint64 to, bool last) const;

    const BoxAdapterRegistry *m_registry;
    Release m_release;
};
