#pragma once

#include <cstdint>

// The sync wire format between peers, on one TCP connection through the tailnet.
//
//   Message frame: u32 N (big-endian) | N bytes: UTF-8 text of one JSON object
//                  {"type": <SyncMessageType name>, "payload": {...}}
//   Chunk frame:   u32 index (big-endian, 0-based, ignored by the receiver)
//                  | u32 L (big-endian) | L raw bytes of an attachment file
//
// The receiver always knows which kind of frame comes next.
namespace SyncFormat {

constexpr uint16_t kPort = 19023;         // listener port on the tailnet address
constexpr int kLengthPrefixBytes = 4;     // message frame header
constexpr int kChunkHeaderBytes = 8;      // chunk frame header
constexpr int32_t kMaxIoBytes = 32768;    // 32 KiB: one bridge read or write
constexpr int64_t kChunkBytes = 1 << 20;  // 1 MiB: data bytes a sender puts in one chunk
// Largest frames a receiver accepts before it gives up on the connection. A message
// holds one memo, one file header or the digest and tombstone lists of a whole store
// (about 150 bytes per memo, so 64 MiB is room for several hundred thousand memos).
constexpr int64_t kMaxMessageBytes = int64_t{64} << 20;  // 64 MiB
constexpr int64_t kMaxChunkBytes = kChunkBytes;          // 1 MiB

}  // namespace SyncFormat
