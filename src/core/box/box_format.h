#pragma once

#include <QtGlobal>

// The on-disk layout of a box, written down once.
//
// A box named N lives in three files of one directory, N lower-cased:
//   N.box    the frames, appended one after another
//   N.boxc   the copy written while compacting; absent otherwise
//   N.lock   empty, locked exclusively while the box is open
//
// Frame, integers little-endian:
//   [0, 4)        u32 L: length of the whole frame, these 4 bytes and the checksum included
//   [4, ...)      key: u8 kind, then u32 (integer key) or u8 n + n bytes of UTF-8 (text key)
//   [..., L - 4)  value: type byte + data; empty means the frame deletes the key
//   [L - 4, L)    u32 CRC-32 (zip/PNG) of bytes [0, L - 4)
// Bytes between the end of the value and the checksum are ignored by readers.
namespace BoxFormat {

inline constexpr char kBoxExtension[] = "box";
inline constexpr char kCompactionExtension[] = "boxc";
inline constexpr char kLockExtension[] = "lock";
// Copies of a file that was found damaged: N.box + this + a time stamp.
inline constexpr char kDamagedInfix[] = ".damaged-";

inline constexpr qsizetype kLengthBytes = 4;
inline constexpr qsizetype kChecksumBytes = 4;
inline constexpr quint32 kMinFrameBytes = kLengthBytes + kChecksumBytes;  // 8 bytes

inline constexpr quint8 kIntKey = 0;
inline constexpr quint8 kTextKey = 1;
inline constexpr qsizetype kMaxTextKeyBytes = 255;  // one-byte length

// Value type bytes.
enum TypeByte : quint8 {
    kNull = 0,
    kInt = 1,             // 8-byte double, truncated on read (exact up to 2^53)
    kDouble = 2,          // 8-byte double
    kBool = 3,            // 1 byte, non-zero is true
    kString = 4,          // u32 byte count + UTF-8
    kBytes = 5,           // u32 count + bytes
    kIntList = 6,         // u32 count + 8-byte doubles
    kDoubleList = 7,      // u32 count + 8-byte doubles
    kBoolList = 8,        // u32 count + 1 byte each
    kStringList = 9,      // u32 count + per element u32 byte count + UTF-8
    kList = 10,           // u32 count + full values
    kMap = 11,            // u32 entry count + per entry key value and value value
    kLocalDateTime = 16,  // 8-byte double, ms since the epoch; older form, read as local
    kBigInt = 17,         // u8 n + n bytes of decimal text
    kDateTime = 18,       // 8-byte double, ms since the epoch (floored), u8 1 = UTC, 0 = local
    kRecordBase = 32,     // 32 + typeId, then the adapter's layout
};

inline constexpr int kMaxTypeId = 223;  // 32 + 223 = 255, the largest type byte

// Encode buffers start at this capacity (bytes) and grow as needed; one grown past the
// keep limit by a large write starts over for the next. The writer thread writes its
// encoded frames out once they pass the flush size, so its buffer stays under the limit.
inline constexpr qsizetype kEncodeReserveBytes = 4096;
inline constexpr qsizetype kEncodeKeepBytes = 1 << 20;
inline constexpr qsizetype kEncodeFlushBytes = kEncodeKeepBytes / 2;
// Compaction copies live frames through a buffer of this many bytes.
inline constexpr qsizetype kCompactionBufferBytes = 64000;
// Compaction runs after a successful write once dead frames exceed both limits.
inline constexpr qint64 kCompactionMinDeadFrames = 60;
inline constexpr double kCompactionMinDeadRatio = 0.15;  // dead frames / live keys

}  // namespace BoxFormat
